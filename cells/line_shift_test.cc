/*
 * Checks LineShift on a sheet of 100 lines, where both edges are close at hand, and then on whole
 * cell positions at the sheet's own limits. Single and Span run from tables of inputs and expected
 * results, while Inverse is checked against Single line by line. The code under test only computes
 * on values, so the tests share nothing and can run in any order.
 */
#include "cells/line_shift.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

constexpr LineShift Insert(uint16_t line, uint16_t last = 100) {
  return LineShift{LineAxis::Column, LineChange::Insert, line, last};
}
constexpr LineShift Delete(uint16_t line, uint16_t last = 100) {
  return LineShift{LineAxis::Column, LineChange::Delete, line, last};
}

TEST(LineShiftTest, SingleLines) {
  struct Case {
    LineShift shift;
    uint16_t before, after;
  };
  const Case cases[] = {
      {Insert(5), 4, 4},   {Insert(5), 5, 6}, {Insert(5), 99, 100},
      {Insert(5), 100, 0},  // pushed off the sheet
      {Insert(1), 1, 2},   {Delete(5), 4, 4}, {Delete(5), 5, 0},
      {Delete(5), 6, 5},   {Delete(1), 1, 0}, {Delete(100), 100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shift.Single(c.before), c.after)
        << (c.shift.change == LineChange::Insert ? "insert " : "delete ") << c.shift.line << ": "
        << c.before;
  }
}

TEST(LineShiftTest, SpansMoveEndByEnd) {
  struct Case {
    LineShift shift;
    uint16_t low, high;
    bool stays;
    uint16_t newLow, newHigh;
  };
  // Two rows to trace: Insert(5) on 99..100 moves the near end to 100 and leaves the far one at
  // the edge, so one line stays; Delete(2) on 2..2 gives 2..1, which is empty and so false.
  const Case cases[] = {
      {Insert(5), 1, 4, true, 1, 4},      // before the insertion
      {Insert(5), 5, 8, true, 6, 9},      // starting at it
      {Insert(5), 2, 8, true, 2, 9},      // spanning it: one longer
      {Insert(5), 2, 5, true, 2, 6},      // ending at it
      {Insert(5), 1, 100, true, 1, 100},  // the far end clipped at the last line
      {Insert(5), 99, 100, true, 100, 100},
      {Insert(5), 100, 100, false, 0, 0},  // wholly pushed off
      {Delete(2), 1, 2, true, 1, 1},       // A..B without B
      {Delete(2), 2, 3, true, 2, 2},       // B..C without B
      {Delete(2), 1, 3, true, 1, 2},       // A..C without B
      {Delete(2), 2, 2, false, 0, 0},      // wholly in the deleted line
      {Delete(2), 3, 5, true, 2, 4},
      {Delete(6), 3, 5, true, 3, 5},
      {Delete(1), 1, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t low = c.low, high = c.high;
    const bool stays = c.shift.Span(low, high);
    EXPECT_EQ(stays, c.stays) << c.shift.line << ": " << c.low << ".." << c.high;
    // A false result leaves the ends as they were, so the 0, 0 in those rows is filler and is not
    // compared.
    if (stays && c.stays) {
      EXPECT_EQ(low, c.newLow) << c.shift.line << ": " << c.low << ".." << c.high;
      EXPECT_EQ(high, c.newHigh) << c.shift.line << ": " << c.low << ".." << c.high;
    }
  }
}

TEST(LineShiftTest, InverseTakesMovedLinesBack) {
  for (const LineShift shift : {Insert(5), Insert(1), Delete(5), Delete(1), Delete(100)}) {
    for (uint16_t x = 1; x <= 100; ++x) {
      const uint16_t moved = shift.Single(x);
      // A line that left the sheet has no place to come back from: 100 under Insert(5), 5 under
      // Delete(5).
      if (moved != 0) {
        EXPECT_EQ(shift.Inverse().Single(moved), x) << shift.line << ": " << x;
      }
    }
  }
}

TEST(LineShiftTest, RowsMovePositionsDown) {
  const LineShift rows{LineAxis::Row, LineChange::Insert, 3, MaxRows};
  EXPECT_EQ(rows.Moved(CellPos{7, 3}), (CellPos{7, 4}));
  EXPECT_EQ(rows.Moved(CellPos{7, 2}), (CellPos{7, 2}));
  // Row MaxRows has no next row, so Single gives 0 and Moved drops the column too.
  EXPECT_EQ(rows.Moved(CellPos{7, MaxRows}), (CellPos{}));
  const LineShift columns{LineAxis::Column, LineChange::Delete, 3, MaxColumns};
  EXPECT_EQ(columns.Moved(CellPos{4, 9}), (CellPos{3, 9}));
  EXPECT_EQ(columns.Moved(CellPos{3, 9}), (CellPos{}));
}

}  // namespace
}  // namespace quorex
