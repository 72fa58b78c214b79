/*
 * Checks on small screens that a size change keeps the cells that still fit, and that reading,
 * writing and filling stop at the edges.
 */
#include "console/virtual_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace quorex {
namespace {

TEST(VirtualScreenTest, ResizeKeepsTheTopLeftCells) {
  VirtualScreen screen(3, 4);
  screen.MoveCursor(1, 1);
  screen.SetAttribute(0x1F);
  screen.Write("abcd");
  screen.MoveCursor(1, 3);
  screen.Write("wxyz");
  screen.Resize(2, 6);
  EXPECT_EQ(screen.RowText(1), "abcd  ");
  EXPECT_EQ(screen.Cell(4, 1).attribute, 0x1F);
  EXPECT_EQ(screen.Cell(5, 1), ScreenCell{});
  EXPECT_EQ(screen.RowText(3), "");
  screen.Resize(0, 1000);  // clamped to 1 x 255
  EXPECT_EQ(screen.rows(), 1);
  EXPECT_EQ(screen.columns(), 255);
  EXPECT_EQ(screen.cells().size(), 255u);
}

TEST(VirtualScreenTest, WritesOffTheScreenAreDropped) {
  VirtualScreen screen(2, 5);
  screen.MoveCursor(4, 2);
  screen.Write("xyz");
  EXPECT_EQ(screen.RowText(2), "   xy");
  EXPECT_EQ(screen.cursorX(), 6);  // one past the end
  // The first two characters fall on columns -1 and 0 and are dropped, but the cursor still
  // advances, so "c" lands in column 1.
  screen.MoveCursor(-1, 1);
  screen.Write("abcd");
  EXPECT_EQ(screen.RowText(1), "cd   ");
  screen.MoveCursor(1, 3);
  screen.Write("q");
  EXPECT_EQ(screen.RowText(1) + screen.RowText(2), "cd      xy");
  screen.SetCell(0, 1, ScreenCell{'!', 1});
  // Clipping leaves rows 1 to 0, an empty range, so row 1 must keep its text.
  screen.Fill(-5, -5, 100, 0, 0x70);
  EXPECT_EQ(screen.Cell(9, 9), ScreenCell{});
  EXPECT_EQ(screen.RowText(1), "cd   ");
}

TEST(VirtualScreenTest, RowsReadAndWrittenBack) {
  VirtualScreen screen(2, 5);
  screen.Write("hello");
  // Columns 2 to 9 are cut to 2 to 5, hence four cells.
  const auto saved = screen.ReadRow(1, 2, 9);
  EXPECT_EQ(saved.size(), 4u);
  screen.Fill(1, 1, 5, 1, 0x4F);
  screen.WriteRow(1, 2, saved);
  EXPECT_EQ(screen.RowText(1), " ello");
  EXPECT_EQ(screen.Cell(1, 1).attribute, 0x4F);
  EXPECT_TRUE(screen.ReadRow(3, 1, 5).empty());
}

}  // namespace
}  // namespace quorex
