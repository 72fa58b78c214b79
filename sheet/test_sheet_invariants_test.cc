#include "sheet/test_sheet_invariants.h"

#include <gtest/gtest.h>

#include <string>

#include "cells/cell.h"
#include "sheet/test_sheet.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// A sheet with a number, a label running over two empty columns, and a formula.
class InvariantTest : public SheetFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Enter("A1", "5"));
    ASSERT_TRUE(Enter("B3", "'a label that runs over"));
    ASSERT_TRUE(Enter("A5", "+A1*2"));
    ASSERT_EQ(SheetInvariantViolation(sheet), "");
  }
  SpreadsheetTestPeer peer{sheet};
};

TEST_F(InvariantTest, ACellOutsideLastUsed) {
  sheet.lastUsed = CellPos{2, 4};
  EXPECT_EQ(SheetInvariantViolation(sheet), "lastUsed B4 does not cover the cell at A5");
}

TEST_F(InvariantTest, SpansThatDifferFromFreshOnes) {
  // Shorter than it should be: allowed only where a failed change may leave it so.
  peer.overflow().SetOverflow(CellAt("B3"), 1);
  EXPECT_EQ(SheetInvariantViolation(sheet), "the cell at B3 spans 1 columns, afresh 2");
  EXPECT_EQ(SheetInvariantViolation(sheet, {.shortSpansAllowed = true}), "");
  // Longer: never.
  peer.overflow().SetOverflow(CellAt("B3"), 3);
  EXPECT_EQ(SheetInvariantViolation(sheet, {.shortSpansAllowed = true}),
            "the cell at B3 spans 3 columns, afresh 2");
}

TEST_F(InvariantTest, ASpanOverAnotherCell) {
  Owned<Cell> moved = peer.cells().RemoveCell(At("A5"));
  moved->pos = At("C3");
  ASSERT_TRUE(peer.cells().AddCell(moved));
  // Either side of it is told, as the table's order meets it: B3's span is too long now, and
  // C3 lies under it.
  const std::string problem = SheetInvariantViolation(sheet);
  EXPECT_TRUE(problem == "the cell at B3 spans 2 columns, afresh 0" ||
              problem == "the cell at C3 lies under the span of the cell at B3")
      << problem;
}

TEST_F(InvariantTest, AFormulaTheIndexMisses) {
  peer.formulaIndex().Clear();
  EXPECT_EQ(SheetInvariantViolation(sheet), "the formula index misses the formula at A5");
}

TEST_F(InvariantTest, AFormatRangeOffTheSheet) {
  ASSERT_TRUE(peer.formats().SetFormat(CellPos{3, 3}, CellPos{2, 9}, CellFormat(2)));
  EXPECT_EQ(SheetInvariantViolation(sheet), "a format range C3..B9 out of order or off the sheet");
}

}  // namespace
}  // namespace quorex
