// The storage checks of debug and sanitizer builds: what the sheet's storage operations assert
// about the position they touched, cheap enough to run after every one. (Builds with NDEBUG
// run none of it.) The full, slow check of a whole sheet is the tests' (sheet_invariants).
#pragma once

#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/overflow_table.h"

namespace quorex {

// After a cell was filed at pos or taken from it: a cell there lies within the extent
// (1, 1) .. lastUsed; the spans covering pos and its left neighbour are owned by cells of the
// table, in their row, and cover no other cell's position (so a span covering pos is its
// cell's own). Reads the tables only.
bool StorageSoundAt(const CellTable& cells, const OverflowTable& overflow, CellPos lastUsed,
                    CellPos pos);

// Runs `check` when it goes out of scope: a check at every way out of an operation.
template <class Check>
class AtExit {
 public:
  explicit AtExit(Check check) : check_(check) {}
  ~AtExit() { check_(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  Check check_;
};

}  // namespace quorex
