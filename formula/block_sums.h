// BlockSums: the sums of blocks for the compiled formulas of one sheet, taken exactly as the
// parser takes them (the numbers of the block added in position order, row by row, each row
// from its first column to its last; an error value, a label or a repeat anywhere in the block
// makes the sum an error value) but without a lookup per position.
//
// A small block is summed position by position. A larger one walks a list of the sheet's
// stored cells in position order, made once for the table as it is and made again after the
// table changed: a number is kept in the list itself, a formula cell by its address, so that
// each sum reads the results stored so far in the pass. The list's memory comes from the quiet
// mode; when it cannot be had the sum is not taken and the caller parses the text instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/real.h"
#include "cells/cell_pos.h"
#include "cells/real10.h"

namespace quorex {

class Cell;
class CellTable;

class BlockSums {
 public:
  enum class Outcome : uint8_t { Sum, Error, NoMemory };

  BlockSums() = default;
  ~BlockSums();
  BlockSums(const BlockSums&) = delete;
  BlockSums& operator=(const BlockSums&) = delete;

  // The sum of the block from `first` to `second` (in order: first.col <= second.col and
  // first.row <= second.row) of `cells`: Sum with the sum, Error for an error value (a cell
  // that is not a number, or a sum beyond the 80-bit range), NoMemory when the list was
  // needed and could not be had.
  Outcome Sum(const CellTable& cells, CellPos first, CellPos second, Real& sum);

  // Bytes the list takes (0 while there is none).
  std::size_t Bytes() const { return capacity_ * sizeof(Entry); }

 private:
  // A stored cell: its row-major key, what it is, and its number (kept here) or its address.
  enum class Kind : uint8_t { Number, Formula, NotNumber };
  struct Entry {
    uint32_t key;
    Kind kind;
    uint8_t unused;
    PackedReal number;  // a formula cell's address in its first 8 bytes
  };
  static_assert(sizeof(Entry) == 16);

  // Makes the list for the table as it is; false when memory ran out.
  bool Build(const CellTable& cells);
  Outcome Walk(CellPos first, CellPos second, Real& sum) const;

  Entry* entries_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  // The table's change and removal counts the list was made for.
  uint64_t changes_ = 0;
  uint64_t removals_ = 0;
  bool built_ = false;
};

}  // namespace quorex
