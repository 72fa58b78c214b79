/*
 * Drives Block Delete and Block Copy through queued keys, as a user would, and checks the cells,
 * the changed flag, the mark, the extent and the screen text afterwards. The usual path is to fill
 * cells with Put, mark a block with Mark, clear the changed flag, and then run the command from
 * the F10 menu. The flag is cleared after the setup so that its later value tells only of the
 * command. The formula and memory tests build a new TestApp for each round instead, so no round
 * sees cells left by another.
 */
#include "app/block_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_one_sheet.h"
#include "base/memory.h"
#include "cells/cell.h"
#include "console/keys.h"

namespace quorex {
namespace {

class BlockCommandsTest : public OneSheetTest {
 protected:
  // Marks the block from the cursor cell with Ins and the given moves.
  void Mark(const std::string& from, std::initializer_list<KeyCode> moves) {
    // F5 and the cell's name bring the cursor to the block's first corner, Ins starts the mark
    // there and the moves stretch it. With no moves the block is that single cell.
    app.Push({Key::F5});
    app.PushText(from + "\r");
    app.Push({Key::Ins});
    app.Push(moves);
    app.RunLoop();
  }
  // Block Copy through the menu with one sheet open.
  void Copy(const std::string& to, char columns = 'N', char rows = 'N') {
    // The cell name comes straight after the menu keys, so this works only while one sheet is
    // open; with more, the sheet number is asked first. The defaults 'N' let formula references
    // follow the copy.
    app.Push({Key::F10, 'B', 'C'});
    app.PushText(to + "\r");
    app.Push({static_cast<KeyCode>(columns), static_cast<KeyCode>(rows)});
    app.RunLoop();
  }
  std::string FormulaText(uint16_t col, uint16_t row, int sheet = 0) const {
    // A cell that is not a formula gives a null pointer here and a readable text instead of a
    // crash, so a failed comparison shows what was found.
    const auto* formula = dynamic_cast<const FormulaCell*>(At(col, row, sheet));
    return formula == nullptr ? "(no formula)" : std::string(formula->FormulaText().View());
  }
  int CellCount(int sheet = 0) const {
    const CellTable& cells = (sheet == 0 ? app.sheet() : app.sheet(sheet)).cells();
    int n = 0;
    cells.VisitCells([&](const Cell*) { ++n; });
    return n;
  }
};

TEST_F(BlockCommandsTest, DeleteEmptiesTheBlockAndRecomputesTheExtent) {
  Put("A1", "1");
  Put("B1", "2");
  Put("C3", "3");
  Mark("A1", {Key::Right});
  app.sheet().SetChanged(false);
  app.Keys({Key::F10, 'B', 'D'});
  EXPECT_EQ(At(1, 1), sharedEmptyCell);
  EXPECT_EQ(At(2, 1), sharedEmptyCell);
  EXPECT_EQ(At(3, 3)->Value(), 3);
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_TRUE(app.sheet().changed);
  // Two columns of ten characters each, A1 and B1, must be blank.
  EXPECT_EQ(Shown(1, 1, 20), std::string(20, ' '));
  EXPECT_NE(app.AttrAt(ScreenX(1), ScreenY(1)), Colour(ColourEntry::MarkedBlock));
  // C3 still holds a cell, so the extent stays there. Once it is deleted too, the extent of the
  // empty sheet is A1, not a zero position.
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{3, 3}));
  Mark("C3", {});
  app.Keys({Key::F10, 'B', 'D'});
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{1, 1}));
}

TEST_F(BlockCommandsTest, DeleteOfABlockWithoutCellsOnlyUnmarksIt) {
  Put("C1", "3");
  Mark("A1", {Key::Right});
  app.sheet().SetChanged(false);
  app.Keys({Key::F10, 'B', 'D'});
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(At(3, 1)->Value(), 3);
  EXPECT_NE(app.AttrAt(ScreenX(1), ScreenY(1)), Colour(ColourEntry::MarkedBlock));
}

TEST_F(BlockCommandsTest, DeleteRecalculatesWithAutocalc) {
  Put("A1", "4");
  Put("B1", "+A1*2");
  // F8 turns on autoCalc, so the delete itself must bring B1 to 0 * 2 = 0, the empty A1 counting
  // as 0.
  app.Keys({Key::F8});
  Mark("A1", {});
  app.Keys({Key::F10, 'B', 'D'});
  EXPECT_EQ(At(2, 1)->Value(), 0);
  EXPECT_EQ(Shown(2, 1), "    0.0000");
}

TEST_F(BlockCommandsTest, BlockCommandsNeedAMarkedBlock) {
  Put("A1", "1");
  app.sheet().SetChanged(false);
  app.Keys({Key::F10, 'B', 'C'});
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));  // no question asked
  app.Keys({Key::F10, 'B', 'D'});
  EXPECT_EQ(At(1, 1)->Value(), 1);
  EXPECT_FALSE(app.sheet().changed);
}

TEST_F(BlockCommandsTest, CopyAsksItsQuestionsInTurn) {
  Mark("A1", {});
  // The keys run out while a question waits, which leaves it on the message row to be read. Each
  // later round starts the command afresh and answers one question more.
  app.Keys({Key::F10, 'B', 'C'});  // one sheet open: no sheet number
  EXPECT_EQ(app.TextAt(1, MessageRow, 14), "Copy to cell: ");
  app.Push({Key::F10, 'B', 'C'});
  app.Type("B1\r");
  EXPECT_EQ(app.TextAt(1, MessageRow, 37), "Copy formula columns literally (Y/N)?");
  app.Push({Key::F10, 'B', 'C'});
  app.Type("B1\rN");
  EXPECT_EQ(app.TextAt(1, MessageRow, 34), "Copy formula rows literally (Y/N)?");
}

TEST_F(BlockCommandsTest, EscAtAnyQuestionChangesNothing) {
  Put("A1", "1");
  app.sheet().SetChanged(false);
  // ESC comes at the cell question, at the columns question, and at the rows question after both
  // an N and a Y.
  for (const char* keys : {"\x1b", "B1\r\x1b", "B1\rn\x1b", "B1\ry\x1b"}) {
    Mark("A1", {});
    app.Push({Key::F10, 'B', 'C'});
    app.Type(keys);
    EXPECT_EQ(CellCount(), 1) << keys;
    EXPECT_TRUE(app.sheet().blockMarked) << keys;
    EXPECT_FALSE(app.sheet().changed) << keys;
    EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' ')) << keys;
    // ESC leaves the block marked, so Ins ends the mark before the next round sets its own.
    app.Keys({Key::Ins});
  }
}

TEST_F(BlockCommandsTest, OverlappingCopyReadsCellsAlreadyWritten) {
  Put("A1", "1");
  Put("B1", "2");
  Put("C1", "3");
  Mark("A1", {Key::Right, Key::Right});
  app.sheet().SetChanged(false);
  // B1 receives 1 from A1, then C1 reads the new B1 and D1 the new C1, so the 1 runs through the
  // whole row and the old 2 and 3 are lost.
  Copy("B1");
  for (uint16_t col = 1; col <= 4; ++col) EXPECT_EQ(At(col, 1)->Value(), 1) << col;
  EXPECT_EQ(Shown(1, 1, 40), "    1.0000    1.0000    1.0000    1.0000");
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{4, 1}));
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));  // "Copying block" is gone
}

TEST_F(BlockCommandsTest, CopyOntoItselfKeepsTheCells) {
  Put("A1", "1");
  Put("A2", "+A1+1");
  Mark("A1", {Key::Down});
  // Source and destination are the same cells, so emptying the destination first must not lose the
  // source. The shift is 0 both ways, which keeps the reference A1.
  Copy("A1");
  EXPECT_EQ(At(1, 1)->Value(), 1);
  EXPECT_EQ(FormulaText(1, 2), "A1+1");
}

TEST_F(BlockCommandsTest, AnEmptySourceEmptiesTheDestination) {
  Put("C1", "5");
  Put("D1", "6");
  Mark("A1", {Key::Right});
  app.sheet().SetChanged(false);
  Copy("C1");
  EXPECT_EQ(At(3, 1), sharedEmptyCell);
  EXPECT_EQ(At(4, 1), sharedEmptyCell);
  EXPECT_EQ(Shown(3, 1, 20), std::string(20, ' '));
  // Emptying C1 and D1 counts as a change although nothing was written, and the extent falls back
  // to A1.
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{1, 1}));
}

TEST(BlockCopyFormulaTest, FormulaReferencesFollowUnlessCopiedLiterally) {
  struct Case {
    const char* to;
    char columns;
    char rows;
    uint16_t col, row;
    const char* text;
  };
  // The formula stands in A2. A copy to B2 shifts one column, so A1 becomes B1 and B1 becomes C1;
  // a copy to C4 shifts two columns and two rows, giving C3 and D3. A 'Y' holds that direction
  // fixed.
  const Case cases[] = {
      {"B2", 'N', 'N', 2, 2, "B1*2+C1"}, {"B2", 'Y', 'N', 2, 2, "A1*2+B1"},
      {"A3", 'N', 'N', 1, 3, "A2*2+B2"}, {"A3", 'N', 'Y', 1, 3, "A1*2+B1"},
      {"C4", 'Y', 'Y', 3, 4, "A1*2+B1"}, {"C4", 'N', 'N', 3, 4, "C3*2+D3"},
  };
  for (const Case& c : cases) {
    TestApp local;
    local.Push({Key::Down});
    local.PushText("+A1*2+B1\r");
    local.Push({Key::Ins, Key::F10, 'B', 'C'});
    local.PushText(std::string(c.to) + "\r");
    local.Push({static_cast<KeyCode>(c.columns), static_cast<KeyCode>(c.rows)});
    local.RunLoop();
    const auto* formula =
        dynamic_cast<const FormulaCell*>(local.sheet().cells().CellAt({c.col, c.row}));
    ASSERT_NE(formula, nullptr) << c.to << c.columns << c.rows;
    EXPECT_EQ(formula->FormulaText().View(), c.text) << c.to << c.columns << c.rows;
  }
}

TEST_F(BlockCommandsTest, PositionsPastTheSheetsEdgesAreSkipped) {
  Put("A1", "1");
  Put("B1", "2");
  Put("A2", "3");
  Mark("A1", {Key::Right, Key::Down});
  // CRXN is column 65534, so A1 and B1 land on the last two columns of the last row. A2 would need
  // row 65536 and is skipped, which leaves three old cells and two new ones.
  Copy("CRXN65535");
  EXPECT_EQ(At(65534, 65535)->Value(), 1);
  EXPECT_EQ(At(65535, 65535)->Value(), 2);
  EXPECT_EQ(CellCount(), 5);
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{65535, 65535}));
}

TEST_F(BlockCommandsTest, CopyIntoAnotherSheetByItsNumber) {
  app.Keys({Key::F10, 'S', 'O', 'N'});
  app.Keys({Key::F10, 'S', 'O', 'N'});
  app.Keys({Key::F6});  // from the third sheet to the first
  ASSERT_EQ(app.application.currentSheet, &app.sheet(1));
  Put("A1", "7");
  Mark("A1", {});
  app.Keys({Key::F10, 'B', 'C'});
  EXPECT_EQ(app.TextAt(1, MessageRow, 42), "Copy to spreadsheet number (0 = current): ");
  app.Push({Key::F10, 'B', 'C'});
  // The answers are sheet 3, cell B2 and N twice. Sheets 1 and 2 are checked as well, to show that
  // the copy went nowhere else.
  app.Type("3\rB2\rNN");
  EXPECT_EQ(At(2, 2, 3)->Value(), 7);
  EXPECT_EQ(At(2, 2, 1), sharedEmptyCell);
  EXPECT_EQ(At(2, 2, 2), sharedEmptyCell);
  EXPECT_TRUE(app.sheet(3).changed);
  EXPECT_FALSE(app.sheet(2).changed);
  EXPECT_FALSE(app.sheet(1).blockMarked);
  // Window 3 (rows 16 to 23): B2 is drawn on screen row 18.
  EXPECT_EQ(app.TextAt(17, 18, 10), "    7.0000");
  // 0 copies within the current sheet.
  Mark("A1", {});
  app.Push({Key::F10, 'B', 'C'});
  app.Type("0\rC3\rNN");
  EXPECT_EQ(At(3, 3, 1)->Value(), 7);
  EXPECT_EQ(At(3, 3, 3), sharedEmptyCell);
}

TEST_F(BlockCommandsTest, ABlockOverTheWholeSheetCostsOnlyItsCells) {
  app.Keys({Key::F10, 'S', 'O', 'N'});
  app.Keys({Key::F6});
  Put("A1", "1");
  Put("CRXO65535", "2");
  // The block spans 65535 by 65535 positions, over four billion, yet holds two cells. A copy that
  // visited every position would make this test impractically slow.
  Mark("A1", {Key::End});
  ASSERT_EQ(app.sheet().block, (Block{{1, 1}, {65535, 65535}}));
  app.Push({Key::F10, 'B', 'C'});
  app.Type("2\rA1\rNN");
  EXPECT_EQ(At(1, 1, 2)->Value(), 1);
  EXPECT_EQ(At(65535, 65535, 2)->Value(), 2);
  EXPECT_EQ(CellCount(2), 2);
}

// Whichever request of the command fails, the copied cells are a prefix of the walk.
TEST(BlockCopyMemoryTest, ACopyStoppedByLackOfMemoryKeepsWhatItCopied) {
  // Round n makes the n-th memory request of the command fail. The loop ends with the first round
  // in which no request failed, since n is then past the command's last request.
  for (std::size_t n = 1;; ++n) {
    TestApp app;
    app.Type("1\r");
    app.Keys({Key::Right});
    app.Type("2\r");
    app.Keys({Key::Right});
    app.Type("3\r");
    app.Keys({Key::Home, Key::Ins, Key::Right, Key::Right});
    std::size_t failures = 0;
    {
      // The scope opens after the cells are entered and marked, so the setup's own requests are
      // not counted.
      AllocFailureScope failure;
      failure.FailRequest(n);
      app.Push({Key::F10, 'B', 'C'});
      app.PushText("A5\rNN");
      // The spare ESC keys are there for error messages that wait for a key.
      app.Push({Key::Esc, Key::Esc, Key::Esc});
      app.RunLoop();
      failures = failure.failures();
    }
    const CellTable& cells = app.sheet().cells();
    // The copied cells are a prefix of A5, B5, C5, each with its value.
    bool gap = false;
    // The source values 1, 2 and 3 equal their column numbers, so col is also the value expected.
    // After the first empty cell no filled one may follow.
    for (uint16_t col = 1; col <= 3; ++col) {
      const Cell* cell = cells.CellAt({col, 5});
      if (cell == sharedEmptyCell) {
        gap = true;
        continue;
      }
      EXPECT_FALSE(gap) << n;
      EXPECT_EQ(cell->Value(), col) << n;
    }
    // A failure may stop the command before it copies anything, so the mark and the changed flag
    // are checked only when A5 was filled.
    if (cells.CellAt({1, 5}) != sharedEmptyCell) {
      EXPECT_FALSE(app.sheet().blockMarked) << n;
      EXPECT_TRUE(app.sheet().changed) << n;
    }
    if (failures == 0) {
      // An empty row also passes the prefix check, so the round without failures must show that
      // the copy reached C5.
      EXPECT_EQ(cells.CellAt({3, 5})->Value(), 3);
      break;
    }
    // Keeps the loop from running on without end if some request fails in every round.
    ASSERT_LT(n, 100u);
  }
}

}  // namespace
}  // namespace quorex
