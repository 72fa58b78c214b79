// LineShift: where the columns (or the rows) of a sheet go when one column (row) is inserted
// before a given one, or a given one is deleted. The column and row operations move cells,
// width entries and format ranges with it, and the reference shifting rewrites formula
// references with it, so that everything keeps naming the same data. A plain value.
#pragma once

#include <cstdint>

#include "cells/cell_pos.h"

namespace quorex {

enum class LineAxis : uint8_t { Column, Row };
enum class LineChange : uint8_t { Insert, Delete };

struct LineShift {
  LineAxis axis = LineAxis::Column;
  LineChange change = LineChange::Insert;
  uint16_t line = 1;           // insert before this line, or delete it (1 to last)
  uint16_t last = MaxColumns;  // the sheet's last column (row) on this axis

  // Where one line goes: insert moves the lines from `line` on one further, delete moves the
  // lines after `line` one back. 0 when it leaves the sheet: the deleted line itself, or the
  // last line pushed past `last` by an insert.
  constexpr uint16_t Single(uint16_t x) const {
    if (change == LineChange::Insert) {
      if (x < line) return x;
      return x >= last ? 0 : static_cast<uint16_t>(x + 1);
    }
    if (x == line) return 0;
    return x > line ? static_cast<uint16_t>(x - 1) : x;
  }

  // Where a span of lines from `low` to `high` (low <= high) goes, its two ends taken one by
  // one: an insert inside it or at its start makes it one longer, and its far end pushed past
  // `last` is clipped there; a delete inside it makes it one shorter. False, with the ends
  // unchanged, when nothing of it stays: it lay wholly in the deleted line, or wholly in the
  // last line pushed off by an insert.
  constexpr bool Span(uint16_t& low, uint16_t& high) const {
    if (change == LineChange::Insert) {
      if (low >= line && low >= last) return false;
      if (low >= line) ++low;
      if (high >= line && high < last) ++high;
      return true;
    }
    const int newLow = low > line ? low - 1 : low;
    const int newHigh = high >= line ? high - 1 : high;
    if (newLow > newHigh) return false;
    low = static_cast<uint16_t>(newLow);
    high = static_cast<uint16_t>(newHigh);
    return true;
  }

  // The opposite move: it takes every line Single gave a place back to where it was.
  constexpr LineShift Inverse() const {
    return LineShift{axis, change == LineChange::Insert ? LineChange::Delete : LineChange::Insert,
                     line, last};
  }

  // The coordinate of a position on this axis, and the position with that coordinate changed.
  constexpr uint16_t Of(CellPos pos) const { return axis == LineAxis::Column ? pos.col : pos.row; }
  constexpr CellPos With(CellPos pos, uint16_t x) const {
    return axis == LineAxis::Column ? CellPos{x, pos.row} : CellPos{pos.col, x};
  }
  // Where a cell position goes: (0, 0) when it leaves the sheet.
  constexpr CellPos Moved(CellPos pos) const {
    const uint16_t x = Single(Of(pos));
    return x == 0 ? CellPos{} : With(pos, x);
  }
};

}  // namespace quorex
