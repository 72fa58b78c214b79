/*
 * Checks how FormatTable splits, clears and finds ranges, mostly by comparing the whole list in
 * its order. That order is part of what is tested: a split range leaves its place and its parts
 * join the end, above, below, left, then right. Positions are written column first, then row.
 */
#include "cells/format_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/memory.h"

namespace quorex {
namespace {

struct Range {
  CellPos topLeft, bottomRight;
  uint8_t format;
  friend bool operator==(const Range&, const Range&) = default;
};

// Takes the table as non-const because FirstRange and NextRange move the table's own cursor.
std::vector<Range> Ranges(FormatTable& formats) {
  std::vector<Range> ranges;
  for (const FormatRange* r = formats.FirstRange(); r != nullptr; r = formats.NextRange()) {
    ranges.push_back({r->topLeft, r->bottomRight, r->format.byte});
  }
  return ranges;
}

TEST(FormatTableTest, ANewRangeAcrossAnOlderOneSplitsIt) {
  FormatTable formats;
  ASSERT_TRUE(formats.SetFormat({2, 2}, {4, 4}, CellFormat(0x11)));
  // Column 3, rows 1 to 9, reaches past the older block at top and bottom, so only a left part
  // (column 2) and a right part (column 4) remain.
  ASSERT_TRUE(formats.SetFormat({3, 1}, {3, 9}, CellFormat(0x22)));
  EXPECT_EQ(Ranges(formats), (std::vector<Range>{
                                 {{2, 2}, {2, 4}, 0x11},
                                 {{4, 2}, {4, 4}, 0x11},
                                 {{3, 1}, {3, 9}, 0x22},
                             }));
  EXPECT_EQ(formats.FormatAt({3, 3}), CellFormat(0x22));
  EXPECT_EQ(formats.FormatAt({2, 3}), CellFormat(0x11));
  EXPECT_EQ(formats.FormatAt({5, 3}), std::nullopt);
}

TEST(FormatTableTest, ClearingTheMiddleLeavesFourParts) {
  FormatTable formats;
  ASSERT_TRUE(formats.SetFormat({1, 1}, {5, 5}, CellFormat(0x05)));
  // The parts above and below keep the full width of columns 1 to 5; left and right keep just rows
  // 2 and 3.
  ASSERT_TRUE(formats.ClearFormats({2, 2}, {3, 3}));
  EXPECT_EQ(Ranges(formats), (std::vector<Range>{
                                 {{1, 1}, {5, 1}, 0x05},
                                 {{1, 4}, {5, 5}, 0x05},
                                 {{1, 2}, {1, 3}, 0x05},
                                 {{4, 2}, {5, 3}, 0x05},
                             }));
  EXPECT_EQ(formats.FormatAt({2, 2}), std::nullopt);
  EXPECT_EQ(formats.FormatAt({3, 3}), std::nullopt);
  EXPECT_EQ(formats.FormatAt({4, 3}), CellFormat(0x05));
}

TEST(FormatTableTest, ClearingOutsideEveryRangeChangesNothing) {
  FormatTable formats;
  ASSERT_TRUE(formats.SetFormat({1, 1}, {2, 2}, CellFormat(0x05)));
  ASSERT_TRUE(formats.ClearFormats({3, 3}, {9, 9}));
  EXPECT_EQ(Ranges(formats), (std::vector<Range>{{{1, 1}, {2, 2}, 0x05}}));
}

TEST(FormatTableTest, ClearingAcrossSeveralRangesAndTheSheetEdges) {
  FormatTable formats;
  ASSERT_TRUE(formats.SetFormat({1, 1}, {3, 3}, CellFormat(1)));
  // Ends at the sheet's last column and row, so the corner arithmetic is tried at the largest
  // positions.
  ASSERT_TRUE(formats.SetFormat({4, 1}, {MaxColumns, MaxRows}, CellFormat(2)));
  // Cuts rows 1 and 2 from both ranges in one walk; each leaves just its part below, starting at
  // row 3.
  ASSERT_TRUE(formats.ClearFormats({1, 1}, {MaxColumns, 2}));
  EXPECT_EQ(Ranges(formats), (std::vector<Range>{
                                 {{1, 3}, {3, 3}, 1},
                                 {{4, 3}, {MaxColumns, MaxRows}, 2},
                             }));
  ASSERT_TRUE(formats.ClearFormats({1, 1}, {MaxColumns, MaxRows}));
  EXPECT_EQ(formats.Count(), 0);
}

TEST(FormatTableTest, NoMemoryPartWayKeepsThePartsAddedSoFar) {
  FormatTable formats;
  ASSERT_TRUE(formats.SetFormat({1, 1}, {5, 5}, CellFormat(7)));
  {
    AllocFailureScope failures;
    failures.FailRequest(2);  // the part above is added, the part below is not
    EXPECT_FALSE(formats.ClearFormats({2, 2}, {3, 3}));
  }
  // The old range was deleted before its parts were added, so only the part above survives; left
  // and right were not tried after the failure.
  EXPECT_EQ(Ranges(formats), (std::vector<Range>{{{1, 1}, {5, 1}, 7}}));
}

}  // namespace
}  // namespace quorex
