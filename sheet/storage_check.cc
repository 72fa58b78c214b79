#include "sheet/storage_check.h"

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
    const uint16_t last = overflow.LastColumnAt(at);
    for (uint32_t c = uint32_t{owner->pos.col} + 1; c <= last; ++c) {
      if (cells.CellAt(CellPos{static_cast<uint16_t>(c), pos.row}) != sharedEmptyCell) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace quorex
