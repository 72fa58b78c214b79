#include "sheet/storage_check.h"

#include <algorithm>
#include <cstdint>

#include "cells/cell.h"

namespace quorex {

bool StorageSoundAt(const CellTable& cells, const OverflowTable& overflow, CellPos lastUsed,
                    CellPos pos) {
  if (cells.CellAt(pos) != sharedEmptyCell && (pos.col > lastUsed.col || pos.row > lastUsed.row)) {
    return false;
  }
  for (const uint16_t col : {pos.col, static_cast<uint16_t>(pos.col - 1)}) {
    if (col == 0) continue;
    const CellPos at{col, pos.row};
    const Cell* owner = overflow.OverflowOwner(at);
    if (owner == sharedEmptyCell) continue;
    if (owner->pos.row != pos.row || cells.CellAt(owner->pos) != owner) return false;
    // Past lastUsed no position holds a cell (the extent's rule, checked above for pos): the
    // span's columns there need no look. A text runs over the empty columns to its right, so
    // at a sheet's edge a span may run far past the last cell.
    const uint16_t last = std::min(overflow.LastColumnAt(at), lastUsed.col);
    for (uint32_t c = uint32_t{owner->pos.col} + 1; c <= last; ++c) {
      if (cells.CellAt(CellPos{static_cast<uint16_t>(c), pos.row}) != sharedEmptyCell) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace quorex
