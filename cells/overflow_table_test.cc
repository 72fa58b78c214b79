/*
 * Runs an OverflowTable through adding, cutting back, replacing and removing spans, using cells
 * made on the stack with no sheet around them. The tests judge the table from outside, by asking
 * who owns a position and how many spans are filed, so a span left behind or filed twice shows in
 * the count. Positions are written column first, then row.
 */
#include "cells/overflow_table.h"

#include <gtest/gtest.h>

#include "cells/cell.h"
#include "base/memory.h"

namespace quorex {
namespace {

TEST(OverflowTableTest, ASpanCoversItsOwnersRowFromItsColumnThroughTheLast) {
  OverflowTable overflow;
  ValueCell cell({2, 7}, false, 0);
  ASSERT_TRUE(overflow.AddOverflow(&cell, 3));
  EXPECT_EQ(overflow.OverflowOwner({2, 7}), &cell);
  EXPECT_EQ(overflow.OverflowOwner({5, 7}), &cell);
  EXPECT_EQ(overflow.OverflowOwner({6, 7}), sharedEmptyCell);
  EXPECT_EQ(overflow.OverflowOwner({1, 7}), sharedEmptyCell);
  EXPECT_EQ(overflow.OverflowOwner({3, 17}), sharedEmptyCell);  // same chain, other row
}

TEST(OverflowTableTest, ANewCellCutsBackTheSpanOverItAndADeletedOneLetsItRunAgain) {
  OverflowTable overflow;
  ValueCell text({2, 4}, false, 0);  // stands for a label running into columns 3 to 5
  ASSERT_TRUE(overflow.AddOverflow(&text, 3));
  EXPECT_EQ(overflow.OverflowOwner({4, 4}), &text);

  ValueCell added({4, 4}, false, 0);
  ASSERT_TRUE(overflow.AddOverflow(&added, 1));  // the new cell's own text runs into 5
  EXPECT_EQ(overflow.OverflowOwner({3, 4}), &text);
  EXPECT_EQ(overflow.OverflowOwner({4, 4}), &added);
  EXPECT_EQ(overflow.OverflowOwner({5, 4}), &added);

  // The new cell is deleted: its span goes, and the label gets its own span back.
  overflow.RemoveOverflow({4, 4});
  // The label's span had been cut to columns 2 and 3. Setting it replaces that entry with 2 to 5,
  // which is why the count stays at 1.
  ASSERT_TRUE(overflow.SetOverflow(&text, 3));
  EXPECT_EQ(overflow.OverflowOwner({5, 4}), &text);
  EXPECT_EQ(overflow.Count(), 1);
}

TEST(OverflowTableTest, CutBackToNothingRemovesTheSpan) {
  OverflowTable overflow;
  ValueCell left({2, 1}, false, 0);
  ASSERT_TRUE(overflow.AddOverflow(&left, 4));
  ValueCell right({3, 1}, false, 0);
  ASSERT_TRUE(overflow.AddOverflow(&right, 0));      // no span of its own: nothing stored...
  EXPECT_EQ(overflow.OverflowOwner({3, 1}), &left);  // ...and the other span is left alone
  // The cut leaves 3 - 1 - 2 = 0 columns for the left cell, and a span of 0 is removed. The one
  // span counted below is the right cell's, columns 3 to 5.
  ASSERT_TRUE(overflow.AddOverflow(&right, 2));
  EXPECT_EQ(overflow.OverflowOwner({2, 1}), sharedEmptyCell);
  EXPECT_EQ(overflow.Count(), 1);
}

TEST(OverflowTableTest, SetOverflowReplacesTheSpanOrRemovesIt) {
  OverflowTable overflow;
  ValueCell cell({1, 2}, false, 0);
  ASSERT_TRUE(overflow.SetOverflow(&cell, 2));
  ASSERT_TRUE(overflow.SetOverflow(&cell, 5));
  EXPECT_EQ(overflow.Count(), 1);
  EXPECT_EQ(overflow.OverflowOwner({6, 2}), &cell);
  ASSERT_TRUE(overflow.SetOverflow(&cell, 0));
  EXPECT_EQ(overflow.OverflowOwner({1, 2}), sharedEmptyCell);
  EXPECT_EQ(overflow.Count(), 0);
}

TEST(OverflowTableTest, ASpanNeverRunsPastTheLastColumn) {
  OverflowTable overflow;
  RepeatCell cell({65530, 1}, '-');
  // In 16 bits 65530 + 65535 would wrap to 65529, left of the cell itself.
  ASSERT_TRUE(overflow.AddOverflow(&cell, 65535));
  EXPECT_EQ(overflow.OverflowOwner({65535, 1}), &cell);
}

TEST(OverflowTableTest, NoMemoryForASpan) {
  OverflowTable overflow;
  ValueCell cell({1, 1}, false, 0);
  AllocFailureScope failures;
  // The table is built before this, so its chains have their memory and just the stores fail.
  failures.FailAll();
  EXPECT_FALSE(overflow.AddOverflow(&cell, 2));
  EXPECT_FALSE(overflow.SetOverflow(&cell, 2));
  EXPECT_EQ(overflow.Count(), 0);
}

}  // namespace
}  // namespace quorex
