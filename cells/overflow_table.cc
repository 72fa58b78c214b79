// Invariant kept with the sheet: a span (owner, lastCol) covers the owner's row from the
// owner's column through lastCol, and covers no other cell's position.
#include "cells/overflow_table.h"

#include <algorithm>
#include <utility>

#include "cells/cell.h"

namespace quorex {
namespace {

// The last column of a span n columns past the cell's own.
uint16_t LastColumn(const Cell* cell, uint16_t n) {
  // The sum is made in 32 bits, so it cannot wrap round to a low column: column 65530 with n =
  // 65535 gives 131065, which is held at 65535.
  return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{cell->pos.col} + n, 65535));
}

}  // namespace

bool OverflowRules::Matches(const OverflowSpan& span, CellPos pos) {
  return span.owner->pos.row == pos.row && span.owner->pos.col <= pos.col &&
         pos.col <= span.lastCol;
}

OverflowTable::OverflowTable(uint16_t chains) : KeyedTable(chains) {}

OverflowTable::~OverflowTable() { ReleaseSpareRoom(); }

OverflowTable::OverflowTable(OverflowTable&& other) noexcept
    : KeyedTable(std::move(other)),
      spare_(std::exchange(other.spare_, nullptr)),
      spareCount_(std::exchange(other.spareCount_, 0)) {}

OverflowTable& OverflowTable::operator=(OverflowTable&& other) noexcept {
  KeyedTable::operator=(std::move(other));
  if (this != &other) {
    std::swap(spare_, other.spare_);
    std::swap(spareCount_, other.spareCount_);
  }
  return *this;
}

bool OverflowTable::ReserveSpans(std::size_t spans) {
  HashNode* more = nullptr;
  // Counting starts at the room already there: with 2 spare nodes and spans = 5, three are made.
  // The call names HashTable because this class's own NewNode would take from the spare list.
  for (std::size_t i = spareCount_; i < spans; ++i) {
    HashNode* node = HashTable::NewNode();
    if (node == nullptr) {
      while (more != nullptr) HashTable::FreeNode(std::exchange(more, more->next));
      return false;
    }
    node->next = more;
    more = node;
  }
  // The new nodes join the list only once the last one is made, so a failure above leaves spare_
  // as it was.
  while (more != nullptr) {
    HashNode* node = std::exchange(more, more->next);
    node->next = spare_;
    spare_ = node;
    ++spareCount_;
  }
  return true;
}

void OverflowTable::ReleaseSpareRoom() {
  while (spare_ != nullptr) HashTable::FreeNode(std::exchange(spare_, spare_->next));
  spareCount_ = 0;
}

HashNode* OverflowTable::NewNode() {
  if (spare_ == nullptr) return HashTable::NewNode();
  HashNode* node = std::exchange(spare_, spare_->next);
  --spareCount_;
  // Until this line the node still points into the spare list.
  node->next = nullptr;
  return node;
}

bool OverflowTable::Store(CellPos at, Cell* owner, uint16_t lastCol, bool replace) {
  // Add and Replace work on these two members. The const lookups overwrite curKey as well, so it
  // is set afresh for each operation.
  curKey = at;
  curEntry = OverflowSpan{owner, lastCol};
  return replace ? Replace() : Add();
}

Cell* OverflowTable::OverflowOwner(CellPos pos) const {
  curKey = pos;
  const HashNode* node = Find();
  return node == nullptr ? sharedEmptyCell : EntryOf(node)->owner;
}

uint16_t OverflowTable::LastColumnAt(CellPos pos) const {
  curKey = pos;
  const HashNode* node = Find();
  return node == nullptr ? 0 : EntryOf(node)->lastCol;
}

void OverflowTable::RemoveOverflow(CellPos pos) {
  curKey = pos;
  Delete();
}

bool OverflowTable::SetOverflow(Cell* cell, uint16_t n) {
  if (n == 0) {
    RemoveOverflow(cell->pos);
    return true;
  }
  return Store(cell->pos, cell, LastColumn(cell, n), /*replace=*/true);
}

bool OverflowTable::AddOverflow(Cell* cell, uint16_t n) {
  if (n == 0) return true;
  Cell* other = OverflowOwner(cell->pos);
  // The cell's own span already covers its position, so it is replaced; adding would file a second
  // one.
  if (other == cell) return SetOverflow(cell, n);
  // An owner in column 2 and a new cell in column 4 give n = 4 - 1 - 2 = 1, so columns 2 and 3
  // stay covered.
  if (other != sharedEmptyCell) {
    // Another cell's text runs over the new cell: it now ends just before it.
    if (other->pos.col >= cell->pos.col) {
      // Matches puts the owner at or left of the position, so here both share a column. The
      // subtraction below would give -1, which turns into 65535.
      RemoveOverflow(cell->pos);
    } else if (!SetOverflow(other, static_cast<uint16_t>(cell->pos.col - 1 - other->pos.col))) {
      return false;
    }
  }
  return Store(cell->pos, cell, LastColumn(cell, n), /*replace=*/false);
}

bool OverflowTable::AddSpanAt(Cell* owner, CellPos at, uint16_t lastCol) {
  return Store(at, owner, lastCol, /*replace=*/false);
}

}  // namespace quorex
