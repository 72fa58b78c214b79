// Invariant kept with the sheet: a span (owner, lastCol) covers the owner's row from the
// owner's column through lastCol, and covers no other cell's position.
#include "cells/overflow_table.h"

#include <algorithm>

#include "cells/cell.h"

namespace quorex {

OverflowTable::OverflowTable(uint16_t chains) : HashTable(chains) {}

Cell* OverflowTable::OverflowOwner(CellPos pos) const {
  curPos = pos;
  const HashNode* node = Find();
  return node == nullptr ? sharedEmptyCell : Span(node)->owner;
}

void OverflowTable::RemoveOverflow(CellPos pos) {
  curPos = pos;
  Delete();
}

bool OverflowTable::SetOverflow(Cell* cell, uint16_t n) {
  if (n == 0) {
    RemoveOverflow(cell->pos);
    return true;
  }
  curOwner = cell;
  curPos = cell->pos;
  curLastCol = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{cell->pos.col} + n, 65535));
  return Replace();
}

bool OverflowTable::AddOverflow(Cell* cell, uint16_t n) {
  if (n == 0) return true;
  Cell* other = OverflowOwner(cell->pos);
  if (other == cell) return SetOverflow(cell, n);
  if (other != sharedEmptyCell) {
    // Another cell's text runs over the new cell: it now ends just before it.
    if (other->pos.col >= cell->pos.col) {
      RemoveOverflow(cell->pos);
    } else if (!SetOverflow(other, static_cast<uint16_t>(cell->pos.col - 1 - other->pos.col))) {
      return false;
    }
  }
  curOwner = cell;
  curPos = cell->pos;
  curLastCol = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{cell->pos.col} + n, 65535));
  return Add();
}

bool OverflowTable::AddSpanAt(Cell* owner, CellPos at, uint16_t lastCol) {
  curOwner = owner;
  curPos = at;
  curLastCol = lastCol;
  return Add();
}

uint32_t OverflowTable::HashKey() const { return curPos.row; }

bool OverflowTable::KeyMatches(const HashNode* node) const {
  const OverflowSpan* span = Span(node);
  return span->owner->pos.row == curPos.row && span->owner->pos.col <= curPos.col &&
         curPos.col <= span->lastCol;
}

void OverflowTable::StoreData(HashNode* node) {
  *static_cast<OverflowSpan*>(NodeData(node)) = OverflowSpan{curOwner, curLastCol};
}

uint16_t OverflowTable::DataSize() const { return sizeof(OverflowSpan); }

}  // namespace quorex
