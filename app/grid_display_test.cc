/*
 * Draws a sheet window onto the fixture's console and checks the characters and colour attributes
 * that land there. A test enters cells or sets window fields, calls a drawing method, then reads
 * the screen back through Shown, RowText, CharAt and AttrAt. Setting a field such as the cursor or
 * the block draws nothing, so a test draws again before it looks. MarkGrid and WrittenCells serve
 * the tests that ask which cells a call touched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/sheet_window.h"
#include "app/test_sheet_window.h"
#include "base/memory.h"
#include "console/screen.h"

namespace quorex {
namespace {

class GridTest : public WindowFixture {};

TEST_F(GridTest, LongLabelRunsOverEmptyNeighboursAndIsCutByANumber) {
  ASSERT_TRUE(Enter("A1", "'Hello world, this is long"));
  sheet.DrawGrid();
  // The label has 25 characters: ten fill A1, ten more fill B1 and the last five go to C1, padded
  // with blanks.
  EXPECT_EQ(Shown("A1"), "Hello worl");
  EXPECT_EQ(Shown("B1"), "d, this is");
  EXPECT_EQ(Shown("C1"), " long     ");
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(3) + 1, 3), Colour(ColourEntry::Text));

  // An entry in B1 ends the span at A1's right edge; the text does not resume in C1 behind the
  // number.
  ASSERT_TRUE(Enter("B1", "5"));
  sheet.DrawGrid();
  EXPECT_EQ(Shown("A1"), "Hello worl");
  EXPECT_EQ(Shown("B1"), "    5.0000");
  EXPECT_EQ(Shown("C1"), "          ");
}

TEST_F(GridTest, ErrorValueShowsCentredAndBlinksWhenHighlighted) {
  ASSERT_TRUE(Enter("A1", "'text"));
  ASSERT_TRUE(Enter("B1", "A1+1"));
  ASSERT_TRUE(Enter("C1", "A1*2"));
  ASSERT_TRUE(CellAt("B1")->HasError());
  sheet.Activate();
  sheet.cursor = At("B1");
  sheet.blockMarked = true;
  sheet.block = Block(At("C1"));
  sheet.DrawGrid();
  EXPECT_EQ(Shown("B1"), "  ERROR   ");
  const int x = sheet.ColumnX(2);
  // A highlighted error takes the highlight's colour with bit 0x80 inverted, for the cursor as for
  // the block. Without a highlight, further down, it has the plain ErrorValue colour.
  EXPECT_EQ(console.AttrAt(x, 3), Colour(ColourEntry::CellCursor) ^ 0x80);
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(3), 3), Colour(ColourEntry::MarkedBlock) ^ 0x80);
  sheet.cursor = At("A2");
  sheet.blockMarked = false;
  sheet.DrawGrid();
  EXPECT_EQ(Shown("B1"), "  ERROR   ");
  EXPECT_EQ(console.AttrAt(x, 3), Colour(ColourEntry::ErrorValue));
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(1), 4), Colour(ColourEntry::CellCursor));
}

TEST_F(GridTest, DollarPrefixAndJustification) {
  ASSERT_TRUE(Enter("A1", "1234.5"));
  ASSERT_TRUE(Enter("A2", "'left"));
  ASSERT_TRUE(Enter("A3", "'mid"));
  ASSERT_TRUE(sheet.SetFormat(Block(At("A1")), CellFormat(0x62)));
  ASSERT_TRUE(sheet.SetFormat(Block(At("A2")), CellFormat(0x20)));
  ASSERT_TRUE(sheet.SetFormat(Block(At("A3")), CellFormat(0x10)));
  sheet.DrawGrid();
  EXPECT_EQ(Shown("A1"), " $ 1234.50");
  EXPECT_EQ(Shown("A2"), "      left");
  // Centring "mid" leaves seven blanks, three on the left and four on the right: the odd one goes
  // right, as with "ERROR".
  EXPECT_EQ(Shown("A3"), "   mid    ");
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(1), 3), Colour(ColourEntry::Number));
}

TEST_F(GridTest, RepeatCellFillsTheRestOfTheRow) {
  ASSERT_TRUE(Enter("B2", "\\="));
  ASSERT_TRUE(Enter("E2", "1"));
  sheet.DrawGrid();
  EXPECT_EQ(Shown("B2"), "==========");
  EXPECT_EQ(Shown("D2"), "==========");
  EXPECT_EQ(Shown("E2"), "    1.0000");
  // The repeat stops at the first occupied cell, E2, and does not go on behind it.
  EXPECT_EQ(Shown("F2"), "          ");
}

TEST_F(GridTest, TitleShowsNumberMarkerAndFlags) {
  sheet.SetWindow(2, 1, 13, 80, 23);
  sheet.isCurrent = true;
  sheet.autoCalc = true;
  sheet.DrawTitle();
  // The literal is split because a hex escape takes in every hex digit that follows, and "A" is
  // one.
  EXPECT_EQ(console.RowText(13).substr(0, 6),
            "2\x04"
            "A   ");
  EXPECT_EQ(console.AttrAt(1, 13), Colour(ColourEntry::WindowCorner));
  EXPECT_EQ(console.AttrAt(4, 13), Colour(ColourEntry::WindowCorner));
  sheet.isCurrent = false;
  sheet.autoCalc = false;
  sheet.formulaDisplay = true;
  sheet.DrawTitle();
  // Each flag keeps its own place, and one that is off leaves a blank, so F stays fourth without
  // the marker and the A.
  EXPECT_EQ(console.RowText(13).substr(0, 6), "2  F  ");
}

TEST_F(GridTest, StatusRowShowsCellNameKindMarkAndFileName) {
  ASSERT_TRUE(Enter("A1", "12.5"));
  sheet.ShowCellInfo();
  sheet.SetChanged(true);
  sheet.ShowFileName();
  const std::string status = console.RowText(22);
  // String positions count from 0 and console columns from 1: the mark at position 19 is at column
  // 20, and the file name at position 21 starts at column 22.
  EXPECT_EQ(status.substr(0, 21), "A1 Value           * ");
  EXPECT_EQ(status.substr(21, 10), "No file   ");
  EXPECT_EQ(console.AttrAt(1, 22), Colour(ColourEntry::CellName));
  EXPECT_EQ(console.AttrAt(20, 22), Colour(ColourEntry::ChangedMark));
  EXPECT_EQ(console.AttrAt(22, 22), Colour(ColourEntry::FileName));
  EXPECT_EQ(console.RowText(23).substr(0, 12), "12.50000000 ");
  EXPECT_EQ(console.AttrAt(1, 23), Colour(ColourEntry::CellContents));
  sheet.SetChanged(false);
  EXPECT_EQ(console.CharAt(20, 22), ' ');
  EXPECT_FALSE(sheet.changed);
}

TEST_F(GridTest, FileNameShowsAsAnAbsolutePath) {
  sheet.fileName = "BUDGET";
  sheet.ShowFileName();
  const std::string expected = (std::filesystem::current_path() / "BUDGET").string();
  // From position 21 an 80-column row has 59 characters left. Both sides end there, so a long
  // current directory passes too.
  EXPECT_EQ(console.RowText(22).substr(21, expected.size()), expected.substr(0, 59));
  sheet.fileName = "/tmp/../tmp/sheet.qrx";
  sheet.ShowFileName();
  EXPECT_EQ(console.RowText(22).substr(21), LeftText("/tmp/sheet.qrx", 59));
}

TEST_F(GridTest, MemoryFigureSitsAtTheRightOfRowOne) {
  const AvailableMemoryPin pin(123456789);
  sheet.ShowMemory();
  const std::string figure = RightText(MemoryText(123456789), 6);
  EXPECT_EQ(console.RowText(1).substr(74), figure);
  EXPECT_EQ(console.AttrAt(80, 1), Colour(ColourEntry::MemoryFigure));
}

TEST_F(GridTest, HeadersAndRowNumbers) {
  sheet.SetLeftColumn(26);
  sheet.SetTopRow(9);
  sheet.DrawColumnHeaders();
  sheet.DrawRowNumbers();
  EXPECT_EQ(console.RowText(2).substr(6, 30),
            std::string("    Z     ") + "    AA    " + "    AB    ");
  EXPECT_EQ(console.AttrAt(7, 2), Colour(ColourEntry::ColumnLetters));
  EXPECT_EQ(console.RowText(3).substr(0, 6), "9     ");
  EXPECT_EQ(console.RowText(4).substr(0, 6), "10    ");
  EXPECT_EQ(console.AttrAt(1, 3), Colour(ColourEntry::RowNumbers));
}

TEST_F(GridTest, BlockChangeDrawsOnlyTheCellsThatChangedMembership) {
  sheet.blockMarked = true;
  // Corners are {column, row}, so this is B2 to D3. Growing to column 5 adds E2 and E3, shrinking
  // to column 3 drops D2 and D3, and cells in both blocks are not written. The expected names run
  // row by row.
  const Block from({2, 2}, {4, 3});
  const struct {
    Block to;
    const char* written;
  } cases[] = {
      {Block({2, 2}, {5, 3}), "E2 E3"},
      {Block({2, 2}, {4, 5}), "B4 C4 D4 B5 C5 D5"},
      {Block({2, 2}, {5, 5}), "E2 E3 B4 C4 D4 E4 B5 C5 D5 E5"},
      {Block({2, 2}, {3, 3}), "D2 D3"},
      {Block({2, 2}, {4, 3}), ""},
  };
  for (const auto& c : cases) {
    MarkGrid();
    sheet.block = c.to;
    sheet.DrawBlockChange(from, c.to);
    EXPECT_EQ(WrittenCells(), c.written);
  }
}

TEST_F(GridTest, BlockChangeHighlightsTheJoiningCells) {
  sheet.blockMarked = true;
  sheet.block = Block({2, 2}, {5, 3});
  sheet.DrawBlockChange(Block({2, 2}, {4, 3}), sheet.block);
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(5), sheet.RowY(3)), Colour(ColourEntry::MarkedBlock));
}

TEST_F(GridTest, DrawingClipsToTheVisibleRange) {
  MarkGrid();
  // Six characters of row numbers and ten per column leave room for A to G, and the last row is
  // 19. H1 to T5 and A20 to C30 lie wholly outside; F18 to I25 is cut to four cells.
  sheet.DrawBlock(Block({8, 1}, {20, 5}));
  sheet.DrawBlock(Block({1, 20}, {3, 30}));
  EXPECT_EQ(WrittenCells(), "");
  sheet.DrawBlock(Block({6, 18}, {9, 25}));
  EXPECT_EQ(WrittenCells(), "F18 G18 F19 G19");
  MarkGrid();
  sheet.DrawRow(4);
  sheet.DrawColumn(2);
  // A cell starts at x = 7 + 10 * (column - 1), y = row + 2. So this is A4 from DrawRow, the next
  // is B1 from DrawColumn, and (27, 5) is C3, which neither call touches and which keeps its mark.
  EXPECT_EQ(console.CharAt(7, 6), ' ');
  EXPECT_EQ(console.CharAt(17, 3), ' ');
  EXPECT_EQ(console.CharAt(27, 5), '#');
}

TEST_F(GridTest, FormulaDisplayShowsTextsAndRecomputesTheirSpans) {
  ASSERT_TRUE(Enter("A1", "21"));
  ASSERT_TRUE(Enter("A5", "A1*2+A1*0+A1*0"));
  sheet.DrawGrid();
  EXPECT_EQ(Shown("A5"), "   42.0000");
  sheet.ToggleFormulaDisplay();
  // The formula has 14 characters, so four spill into B5. No draw call follows the toggle, which
  // must recompute the spans and redraw by itself.
  EXPECT_EQ(Shown("A5"), "A1*2+A1*0+");
  EXPECT_EQ(Shown("B5"), "A1*0      ");
  EXPECT_EQ(console.AttrAt(sheet.ColumnX(1), sheet.RowY(5)), Colour(ColourEntry::FormulaText));
  EXPECT_EQ(console.RowText(2).substr(0, 4), "1  F");
  sheet.ToggleFormulaDisplay();
  EXPECT_EQ(Shown("A5"), "   42.0000");
  EXPECT_EQ(Shown("B5"), "          ");
  // The shared empty cell as owner means that no text runs over B5 any more.
  EXPECT_EQ(sheet.overflow().OverflowOwner(At("B5")), sharedEmptyCell);
}

TEST_F(GridTest, RedrawShowsTheWholeWindow) {
  ASSERT_TRUE(Enter("A1", "'Total"));
  sheet.Activate();
  sheet.changed = true;
  sheet.Redraw();
  EXPECT_EQ(console.RowText(2).substr(0, 20), "1\x04        A         ");
  EXPECT_EQ(console.RowText(3).substr(0, 16), "1     Total     ");
  EXPECT_EQ(console.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(console.RowText(21).substr(0, 6), "19    ");
  EXPECT_EQ(console.RowText(22).substr(0, 28), "A1 Text            * No file");
  EXPECT_EQ(console.RowText(23).substr(0, 6), "Total ");
  // Seven columns end at x = 76, so this point is in the strip to their right.
  EXPECT_EQ(console.AttrAt(78, 10), Colour(ColourEntry::Normal));
}

}  // namespace
}  // namespace quorex
