/*
 * Checks lookup with the default as fallback, duplicate entries, and changes made through the
 * iteration pointers.
 */
#include "cells/width_table.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(WidthTableTest, ColumnsWithoutAnEntryHaveTheDefaultWidth) {
  WidthTable widths(10, 10);
  EXPECT_EQ(widths.WidthOf(3), 0);
  EXPECT_EQ(widths.ColumnWidth(3), 10);
  ASSERT_TRUE(widths.SetWidth(3, 20));
  EXPECT_EQ(widths.WidthOf(3), 20);
  EXPECT_EQ(widths.ColumnWidth(3), 20);
  // The hash is the column number itself, so with 10 chains columns 3 and 13 meet, and only the
  // key comparison tells them apart.
  EXPECT_EQ(widths.ColumnWidth(13), 10);  // same chain, other column
  widths.RemoveWidth(3);
  EXPECT_EQ(widths.ColumnWidth(3), 10);
  EXPECT_EQ(widths.DefaultWidth(), 10);
}

TEST(WidthTableTest, TwoEntriesForOneColumnAnswerTheFirst) {
  WidthTable widths;
  ASSERT_TRUE(widths.SetWidth(2, 5));
  // SetWidth does not look for an existing entry, so this adds a second one behind the first.
  ASSERT_TRUE(widths.SetWidth(2, 7));
  EXPECT_EQ(widths.Count(), 2);
  EXPECT_EQ(widths.WidthOf(2), 5);
  widths.RemoveWidth(2);
  EXPECT_EQ(widths.WidthOf(2), 7);
}

TEST(WidthTableTest, EntriesChangeInPlaceDuringIteration) {
  WidthTable widths;
  ASSERT_TRUE(widths.SetWidth(4, 5));
  ASSERT_TRUE(widths.SetWidth(8, 6));
  int seen = 0;
  for (WidthEntry* entry = widths.FirstWidth(); entry != nullptr; entry = widths.NextWidth()) {
    // Only the width changes; the column is the key, and changing it would leave the entry in the
    // wrong chain.
    entry->width = static_cast<uint8_t>(entry->width + 10);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(widths.WidthOf(4), 15);
  EXPECT_EQ(widths.WidthOf(8), 16);
}

}  // namespace
}  // namespace quorex
