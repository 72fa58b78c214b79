#include "app/cursor_moves.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "console/keys.h"
#include "console/screen.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// One window on 80 x 25: rows 2-23, column letters on row 2, cell rows 3-21 (19 of them),
// row numbers in columns 1-6, the grid from column 7 to 80; columns A-G of width 10 at
// columns 7, 17, ... 67 and a 4-column strip 77-80.
constexpr int GridTop = 3;
constexpr int GridBottom = 21;
constexpr int GridLeft = 7;

// Screen row of sheet row r when the window's top row is `top`.
int Y(int r, int top = 1) { return GridTop + r - top; }

class CursorMovesTest : public ::testing::Test {
 protected:
  explicit CursorMovesTest(ColourMode mode = ColourMode::Colour) : app_(25, 80, mode) {}
  SheetWindow& s() { return app_.sheet(); }

  // Puts the cursor at (col, row) with the window re-based on it and redrawn, as a jump does.
  void Place(uint16_t col, uint16_t row, uint16_t left, uint16_t top) {
    s().cursor = CellPos{col, row};
    s().SetLeftColumn(left);
    s().SetTopRow(top);
    s().UpdateRightEdge();
    s().Redraw();
  }

  // Fills the grid with marks: each screen column's mark is the letter of the window column
  // it lies in ('a' for the first ten columns, 'b' for the next ten, ...), so a test sees
  // which cells a move drew and where the scroll moved the rest.
  void MarkGrid() {
    for (int y = GridTop; y <= GridBottom; ++y) {
      for (int x = GridLeft; x <= 80; ++x) {
        ScreenBuffer().SetCell(x, y,
                               ScreenCell{static_cast<uint8_t>('a' + (x - GridLeft) / 10), 0x55});
      }
    }
  }

  // The grid part of screen row y (columns 7 to 80).
  std::string Grid(int y) const { return app_.TextAt(GridLeft, y, 74); }

  // A grid row made of runs: marks(n, c) is n copies of c.
  static std::string Run(int n, char c) { return std::string(n, c); }
  // The unchanged marks of window columns first..last ('a' = the first).
  static std::string Marks(char first, char last) {
    std::string text;
    for (char c = first; c <= last; ++c) text += Run(10, c);
    return text;
  }

  TestApp app_;
};

TEST_F(CursorMovesTest, MovesAtTheSheetEdgesDoNothing) {
  struct Case {
    const char* name;
    uint16_t col, row;
    CommandProc move;
  };
  const Case cases[] = {
      {"Up in row 1", 3, 1, MoveUp},
      {"PgUp in row 1", 3, 1, PageUp},
      {"Left in column 1", 1, 3, MoveLeft},
      {"Ctrl-Left in column 1", 1, 3, PageLeft},
      {"Down in the last row", 3, 65535, MoveDown},
      {"PgDn in the last row", 3, 65535, PageDown},
      {"Right in the last column", 65535, 3, MoveRight},
      {"Ctrl-Right in the last column", 65535, 3, PageRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.col, c.row, c.col, c.row);
    MarkGrid();
    const VirtualScreen before = ScreenBuffer();
    const Block visible = s().visible;
    c.move(app_.application);
    EXPECT_EQ(s().cursor, (CellPos{c.col, c.row}));
    EXPECT_EQ(s().visible, visible);
    EXPECT_EQ(ScreenBuffer().cells(), before.cells());
  }
}

TEST_F(CursorMovesTest, MoveInsideTheWindowDrawsOnlyTheOldAndTheNewCell) {
  Place(2, 2, 1, 1);
  MarkGrid();
  MoveRight(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{3, 2}));
  for (int y = GridTop; y <= GridBottom; ++y) {
    SCOPED_TRACE(y);
    if (y == Y(2)) {
      EXPECT_EQ(Grid(y), Marks('a', 'a') + Run(20, ' ') + Marks('d', 'g') + Run(4, 'h'));
    } else {
      EXPECT_EQ(Grid(y), Marks('a', 'g') + Run(4, 'h'));
    }
  }
  EXPECT_EQ(app_.AttrAt(27, Y(2)), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(app_.AttrAt(17, Y(2)), Colour(ColourEntry::Normal));
}

TEST_F(CursorMovesTest, DownOnTheBottomRowScrollsExactlyOneRow) {
  Place(1, 19, 1, 1);
  MarkGrid();
  // Row 2 of the screen holds the column letters: a scroll must leave it alone.
  ScreenBuffer().SetCell(GridLeft, 2, ScreenCell{'#', 0x55});
  MoveDown(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 20}));
  EXPECT_EQ(s().visible.topLeft.row, 2);
  EXPECT_EQ(s().visible.bottomRight.row, 20);
  for (int y = GridTop; y < GridBottom - 1; ++y) {
    EXPECT_EQ(Grid(y), Marks('a', 'g') + Run(4, 'h')) << "row " << y;
  }
  // The old cursor cell was drawn before the scroll, which moved it up with the rest.
  EXPECT_EQ(Grid(GridBottom - 1), Run(10, ' ') + Marks('b', 'g') + Run(4, 'h'));
  EXPECT_EQ(Grid(GridBottom), Run(74, ' '));
  EXPECT_EQ(app_.AttrAt(GridLeft, GridBottom), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(app_.CharAt(GridLeft, 2), '#');
  EXPECT_EQ(app_.TextAt(1, GridTop, 6), "2     ");
  EXPECT_EQ(app_.TextAt(1, GridBottom, 6), "20    ");
}

TEST_F(CursorMovesTest, UpOnTheTopRowScrollsDownOneRow) {
  Place(1, 5, 1, 5);
  MarkGrid();
  MoveUp(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 4}));
  EXPECT_EQ(s().visible.topLeft.row, 4);
  EXPECT_EQ(Grid(GridTop), Run(74, ' '));
  EXPECT_EQ(app_.AttrAt(GridLeft, GridTop), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(Grid(GridTop + 1), Run(10, ' ') + Marks('b', 'g') + Run(4, 'h'));
  for (int y = GridTop + 2; y <= GridBottom; ++y) {
    EXPECT_EQ(Grid(y), Marks('a', 'g') + Run(4, 'h')) << "row " << y;
  }
  EXPECT_EQ(app_.TextAt(1, GridTop, 6), "4     ");
}

TEST_F(CursorMovesTest, RightPastTheRightColumnScrollsByTheLeavingColumn) {
  Place(7, 1, 1, 1);
  MarkGrid();
  MoveRight(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{8, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 2);
  EXPECT_EQ(s().visible.bottomRight.col, 8);
  EXPECT_EQ(app_.TextAt(GridLeft, 2, 74).substr(0, 10), "    B     ");
  EXPECT_EQ(app_.TextAt(GridLeft, 2, 74).substr(60, 10), "    H     ");
  // B..G moved left by one column of 10; H is drawn; the strip is blank.
  EXPECT_EQ(Grid(Y(1)), Marks('b', 'f') + Run(10, ' ') + Run(10, ' ') + Run(4, ' '));
  EXPECT_EQ(app_.AttrAt(67, Y(1)), Colour(ColourEntry::CellCursor));
  for (int y = Y(2); y <= GridBottom; ++y) {
    EXPECT_EQ(Grid(y), Marks('b', 'g') + Run(14, ' ')) << "row " << y;
  }
}

TEST_F(CursorMovesTest, LeftPastTheLeftColumnScrollsByTheExposedColumn) {
  Place(2, 1, 2, 1);
  ASSERT_EQ(s().visible.bottomRight.col, 8);
  MarkGrid();
  MoveLeft(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 1);
  EXPECT_EQ(s().visible.bottomRight.col, 7);
  // A is drawn; the old B..G moved right by 10; the old cursor cell (B1) was drawn before.
  EXPECT_EQ(Grid(Y(1)), Run(20, ' ') + Marks('b', 'f') + Run(4, ' '));
  EXPECT_EQ(app_.AttrAt(GridLeft, Y(1)), Colour(ColourEntry::CellCursor));
  for (int y = Y(2); y <= GridBottom; ++y) {
    EXPECT_EQ(Grid(y), Run(10, ' ') + Marks('a', 'f') + Run(4, ' ')) << "row " << y;
  }
}

TEST_F(CursorMovesTest, ColumnsWiderThanTheRestOfTheGridRedrawTheGrid) {
  ASSERT_TRUE(SpreadsheetTestPeer(s()).widths().SetWidth(2, 74));
  Place(1, 1, 1, 1);
  ASSERT_EQ(s().visible.bottomRight.col, 1);
  MoveRight(app_.application);
  EXPECT_EQ(s().visible.topLeft.col, 2);
  EXPECT_EQ(s().visible.bottomRight.col, 2);
  EXPECT_EQ(Grid(Y(1)), Run(74, ' '));
  EXPECT_EQ(app_.AttrAt(GridLeft, Y(1)), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(app_.AttrAt(80, Y(1)), Colour(ColourEntry::CellCursor));
  MoveLeft(app_.application);
  EXPECT_EQ(s().visible.topLeft.col, 1);
  EXPECT_EQ(s().visible.bottomRight.col, 1);
  EXPECT_EQ(app_.AttrAt(GridLeft, Y(1)), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(app_.AttrAt(GridLeft + 10, Y(1)), Colour(ColourEntry::Normal));
}

TEST_F(CursorMovesTest, PageMovesByTheWindowHeight) {
  struct Case {
    const char* name;
    uint16_t row, top;
    CommandProc move;
    uint16_t newRow, newTop;
  };
  // The window shows 19 rows.
  const Case cases[] = {
      {"PgDn past the window", 5, 1, PageDown, 24, 24},
      {"PgUp past the window", 24, 24, PageUp, 5, 5},
      {"PgUp inside the window", 8, 1, PageUp, 1, 1},
      {"PgDn near the last row", 65530, 65517, PageDown, 65535, 65517},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(1, c.row, 1, c.top);
    c.move(app_.application);
    EXPECT_EQ(s().cursor, (CellPos{1, c.newRow}));
    EXPECT_EQ(s().visible.topLeft.row, c.newTop);
    EXPECT_EQ(app_.AttrAt(GridLeft, Y(c.newRow, c.newTop)), Colour(ColourEntry::CellCursor));
  }
}

TEST_F(CursorMovesTest, PageLeftAndRightTurnTheWindowByItsColumns) {
  Place(3, 1, 1, 1);
  PageRight(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{8, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 8);
  EXPECT_EQ(s().visible.bottomRight.col, 14);
  EXPECT_EQ(app_.TextAt(GridLeft, 2, 10), "    H     ");
  PageLeft(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{7, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 1);
  EXPECT_EQ(s().visible.bottomRight.col, 7);
  EXPECT_EQ(app_.AttrAt(67, Y(1)), Colour(ColourEntry::CellCursor));
  // With the window at column A, Ctrl-Left only takes the cursor there.
  PageLeft(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));
  EXPECT_EQ(app_.AttrAt(67, Y(1)), Colour(ColourEntry::Normal));
}

TEST_F(CursorMovesTest, HomeAndEndJumpToTheFirstAndTheLastUsedCell) {
  MoveEnd(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));  // an empty sheet's last used cell is A1

  s().lastUsed = CellPos{10, 30};
  MoveEnd(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{10, 30}));
  EXPECT_EQ(s().visible, (Block{{4, 12}, {10, 30}}));
  EXPECT_EQ(app_.TextAt(GridLeft, 2, 10), "    D     ");
  EXPECT_EQ(app_.AttrAt(67, Y(30, 12)), Colour(ColourEntry::CellCursor));

  MoveHome(app_.application);
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));
  EXPECT_EQ(s().visible, (Block{{1, 1}, {7, 19}}));
  EXPECT_EQ(app_.AttrAt(GridLeft, GridTop), Colour(ColourEntry::CellCursor));
}

TEST_F(CursorMovesTest, TabIsSixSingleMoves) {
  EXPECT_FALSE(app_.Keys({Key::Tab}));
  EXPECT_EQ(s().cursor, (CellPos{7, 1}));
  EXPECT_FALSE(app_.Keys({Key::Tab}));
  EXPECT_EQ(s().cursor, (CellPos{13, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 7);
  EXPECT_EQ(s().visible.bottomRight.col, 13);
  EXPECT_FALSE(app_.Keys({Key::ShiftTab, Key::ShiftTab}));
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));
  EXPECT_EQ(s().visible.topLeft.col, 1);

  Place(65533, 1, 65533, 1);
  EXPECT_FALSE(app_.Keys({Key::Tab}));
  EXPECT_EQ(s().cursor, (CellPos{65535, 1}));
}

// Colours 9 (cursor) and 10 (block) differ in the black-and-white table.
class BlockMarkTest : public CursorMovesTest {
 protected:
  BlockMarkTest() : CursorMovesTest(ColourMode::BlackAndWhite) {}
  // Attribute of the cell at (col, row) with the window at A1.
  uint8_t CellAttr(int col, int row) { return app_.AttrAt(GridLeft + 10 * (col - 1), Y(row)); }
};

TEST_F(BlockMarkTest, TheBlockFollowsTheCursorRightAndDown) {
  s().cursor = CellPos{2, 2};
  EXPECT_FALSE(app_.Keys({Key::Ins, Key::Right, Key::Right, Key::Down}));
  ASSERT_TRUE(s().blockMarked);
  EXPECT_EQ(s().block, (Block{{2, 2}, {4, 3}}));
  for (CellPos p : {CellPos{2, 2}, CellPos{3, 2}, CellPos{4, 2}, CellPos{2, 3}, CellPos{3, 3}}) {
    EXPECT_EQ(CellAttr(p.col, p.row), Colour(ColourEntry::MarkedBlock)) << p.col << "," << p.row;
  }
  EXPECT_EQ(CellAttr(4, 3), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(CellAttr(1, 2), Colour(ColourEntry::Normal));
  EXPECT_EQ(CellAttr(5, 2), Colour(ColourEntry::Normal));
  EXPECT_EQ(CellAttr(2, 4), Colour(ColourEntry::Normal));
}

TEST_F(BlockMarkTest, MovingLeftOfTheFirstCornerCancelsTheBlock) {
  s().cursor = CellPos{2, 2};
  EXPECT_FALSE(app_.Keys({Key::Ins, Key::Right, Key::Left}));
  EXPECT_TRUE(s().blockMarked);
  EXPECT_EQ(CellAttr(3, 2), Colour(ColourEntry::Normal));
  EXPECT_FALSE(app_.Keys({Key::Left}));
  EXPECT_FALSE(s().blockMarked);
  EXPECT_EQ(CellAttr(2, 2), Colour(ColourEntry::Normal));
  EXPECT_EQ(CellAttr(1, 2), Colour(ColourEntry::CellCursor));
}

TEST_F(BlockMarkTest, PageUpShrinksTheBlockToTheFirstRow) {
  EXPECT_FALSE(app_.Keys({Key::Ins, Key::Down, Key::Down, Key::Down}));
  EXPECT_EQ(CellAttr(1, 3), Colour(ColourEntry::MarkedBlock));
  EXPECT_FALSE(app_.Keys({Key::PgUp}));
  EXPECT_EQ(s().cursor, (CellPos{1, 1}));
  ASSERT_TRUE(s().blockMarked);
  EXPECT_EQ(s().block, (Block{{1, 1}, {1, 1}}));
  for (int row = 2; row <= 4; ++row)
    EXPECT_EQ(CellAttr(1, row), Colour(ColourEntry::Normal)) << row;
}

TEST_F(BlockMarkTest, InsTwiceLeavesNoBlock) {
  EXPECT_FALSE(app_.Keys({Key::Ins}));
  EXPECT_TRUE(s().blockMarked);
  EXPECT_EQ(s().block, (Block{{1, 1}, {1, 1}}));
  EXPECT_FALSE(app_.Keys({Key::Ins}));
  EXPECT_FALSE(s().blockMarked);
}

TEST_F(BlockMarkTest, ABlockAwayFromTheCursorIsRedrawnWhenAScrollExtendsIt) {
  // The block is marked at B2, then the cursor is put on D19 without touching the block (as
  // Goto does). Down from the window's bottom row extends the block to D20: its cells above
  // the new row must show the highlight too.
  s().cursor = CellPos{2, 2};
  EXPECT_FALSE(app_.Keys({Key::Ins}));
  const CellPos old = s().cursor;
  s().cursor = CellPos{4, 19};
  s().DrawCell(old);
  s().DrawCell(s().cursor);
  EXPECT_FALSE(app_.Keys({Key::Down}));
  EXPECT_EQ(s().block, (Block{{2, 2}, {4, 20}}));
  // The window now shows rows 2 to 20.
  EXPECT_EQ(app_.AttrAt(GridLeft + 20, Y(5, 2)), Colour(ColourEntry::MarkedBlock));
  EXPECT_EQ(app_.AttrAt(GridLeft + 10, Y(2, 2)), Colour(ColourEntry::MarkedBlock));
  EXPECT_EQ(app_.AttrAt(GridLeft + 30, Y(20, 2)), Colour(ColourEntry::CellCursor));
}

}  // namespace
}  // namespace quorex
