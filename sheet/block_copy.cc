// Copying cells into this sheet from another sheet or from itself: one position
// (CopyCellFrom) and a whole block in walk order (CopyCells).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/memory.h"
#include "base/stop_request.h"
#include "cells/cell.h"
#include "formula/reference_shift.h"
#include "sheet/spreadsheet.h"

namespace quorex {

Spreadsheet::CopyResult Spreadsheet::CopyCellFrom(const Spreadsheet& source, CellPos from,
                                                  CellPos to, bool columnsLiterally,
                                                  bool rowsLiterally, CellContents& contents) {
  const Cell* cell = source.cells_.CellAt(from);
  const bool hasCell = cell != sharedEmptyCell;
  if (hasCell && !CopyContents(*cell, contents)) return CopyResult::OutOfMemory;

  bool deleted = false;
  DeleteCell(to, deleted);
  if (!hasCell) return deleted ? CopyResult::Emptied : CopyResult::Nothing;
  if (contents.kind == CellKind::Formula) {
    // Shifted before it is stored: a shift that runs out of memory part-way is never seen.
    if (!columnsLiterally &&
        !ShiftColumns(contents.text, int32_t{to.col} - from.col, source.maxColumn, source.maxRow)) {
      return CopyResult::OutOfMemory;
    }
    if (!rowsLiterally &&
        !ShiftRows(contents.text, int32_t{to.row} - from.row, source.maxColumn, source.maxRow)) {
      return CopyResult::OutOfMemory;
    }
  }
  if (!StoreCell(contents.kind, to, contents.error, contents.value, contents.text)) {
    return CopyResult::OutOfMemory;
  }
  return CopyResult::Stored;
}

namespace {

// A position as a number that sorts in walk order: rows outer, columns inner.
uint32_t WalkKey(int32_t col, int32_t row) {
  return static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(col);
}

// Gives back memory from Allocate when its owner goes.
struct ReleaseMemory {
  void operator()(uint32_t* memory) const noexcept { Release(memory); }
};

}  // namespace

// Only positions where the source or the destination holds a cell do anything, so the walk
// visits just those, in walk order: the source cells in the block, the positions whose
// destination holds a cell, and (within one sheet) each destination written inside the block
// ahead of the walk, which is then read as a source in its turn. A block reaching the far
// edges of the sheet thus costs what its cells cost, not what its area does.
//
// The memory for both lists is asked for once, before anything is copied: room for the
// positions known at the start (counted first), and as much again for those written ahead.
// That is always enough: a position written ahead lies one copy offset past a position just
// copied, so the positions waiting lie on chains along the offset, each chain starting at a
// position known at the start, and a chain has at most one position waiting at a time (the
// next one is written only when that one is read).
bool Spreadsheet::CopyCells(const Spreadsheet& source, const Block& from, CellPos to,
                            bool columnsLiterally, bool rowsLiterally) {
  const int32_t dc = int32_t{to.col} - from.topLeft.col;
  const int32_t dr = int32_t{to.row} - from.topLeft.row;
  // The part of the block whose destination lies within this sheet.
  const int32_t left = from.topLeft.col;
  const int32_t top = from.topLeft.row;
  const int32_t right = std::min<int32_t>(from.bottomRight.col, maxColumn - dc);
  const int32_t bottom = std::min<int32_t>(from.bottomRight.row, maxRow - dr);
  if (right < left || bottom < top) return false;
  const auto inside = [&](int32_t col, int32_t row) {
    return col >= left && col <= right && row >= top && row <= bottom;
  };
  // Visits the walk key of every position known at the start.
  const auto visitKnown = [&](auto visit) {
    source.cells_.VisitCells([&](const Cell* cell) {
      if (inside(cell->pos.col, cell->pos.row)) visit(WalkKey(cell->pos.col, cell->pos.row));
    });
    cells_.VisitCells([&](const Cell* cell) {
      const int32_t col = cell->pos.col - dc;
      const int32_t row = cell->pos.row - dr;
      if (inside(col, row)) visit(WalkKey(col, row));
    });
  };

  std::size_t known = 0;
  visitKnown([&](uint32_t) { ++known; });
  if (known == 0) return false;
  const std::unique_ptr<uint32_t[], ReleaseMemory> keys(
      static_cast<uint32_t*>(Allocate(2 * known * sizeof(uint32_t))));
  if (keys == nullptr) return false;
  uint32_t* const walk = keys.get();     // the positions known at the start, in walk order
  uint32_t* const ahead = walk + known;  // a heap of the positions written ahead, least on top
  std::size_t aheadCount = 0;
  std::size_t filled = 0;
  visitKnown([&](uint32_t key) { walk[filled++] = key; });
  std::sort(walk, walk + known);

  CellContents contents;  // what is handed from each source cell to its destination
  bool changed = false;
  std::size_t next = 0;
  uint32_t previous = 0;  // no position has key 0
  while (next < known || aheadCount > 0) {
    uint32_t key;
    if (aheadCount > 0 && (next == known || ahead[0] < walk[next])) {
      key = ahead[0];
      std::pop_heap(ahead, ahead + aheadCount--, std::greater<>());
    } else {
      key = walk[next++];
    }
    if (key == previous) continue;  // keys come in order, so a repeat follows at once
    previous = key;
    observer_->ProgressTick();
    // A stop request (the terminal gone) ends the copy here, as lack of memory does: the
    // cells copied so far stay, each one whole.
    if (StopRequested()) break;
    const CellPos pos{static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)};
    const CellPos dest{static_cast<uint16_t>(pos.col + dc), static_cast<uint16_t>(pos.row + dr)};
    const CopyResult step =
        CopyCellFrom(source, pos, dest, columnsLiterally, rowsLiterally, contents);
    if (step == CopyResult::OutOfMemory) break;
    if (step == CopyResult::Nothing) continue;
    changed = true;
    // A cell written inside the block ahead of the walk is a source still to be read.
    if (step == CopyResult::Stored && this == &source && inside(dest.col, dest.row) &&
        WalkKey(dest.col, dest.row) > key) {
      ahead[aheadCount++] = WalkKey(dest.col, dest.row);
      std::push_heap(ahead, ahead + aheadCount, std::greater<>());
    }
  }
  return changed;
}

}  // namespace quorex
