/*
 * Runs the Column and Row menu commands by their menu keys and typed answers, then checks how
 * cells move, how formula references follow them and whether the changed flag is right. Two tests
 * also compare the screen with a full redraw, which catches a partial redraw that leaves old text
 * behind. The last test repeats one deletion with a different memory request failing each time.
 */
#include "app/column_row_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/sheet_window.h"
#include "app/test_one_sheet.h"
#include "cells/cell.h"
#include "console/keys.h"

namespace quorex {
namespace {

class ColumnRowCommandsTest : public OneSheetTest {
 protected:
  // The formula text of the cell at (col, row), or "" when it holds none.
  std::string FormulaAt(uint16_t col, uint16_t row) const {
    const Cell* cell = At(col, row);
    // The type is checked first because the static_cast below would be undefined for a cell of
    // another kind.
    if (!cell->IsFormula()) return "";
    return std::string(static_cast<const FormulaCell*>(cell)->FormulaText().View());
  }
};

TEST_F(ColumnRowCommandsTest, TheMenusRunTheFourOperations) {
  Put("A1", "1");
  Put("B1", "2");
  Put("D2", "+A1+B1");
  ASSERT_EQ(At(4, 2)->Value(), 3);
  const auto run = [&](KeyCode menu, KeyCode item, const std::string& answer) {
    app.Push({Key::F10, menu, item});
    app.PushText(answer + "\r");
    app.RunLoop();
  };
  // The new column pushes B1 to C1 and the formula from D2 to E2, and its reference to B1 follows.
  // The next three steps add row 1, then remove the empty column B and the empty row 1, so the
  // formula ends in D2 as A1+B1 again.
  run('C', 'I', "b");  // letters are upper-cased as typed
  EXPECT_EQ(FormulaAt(5, 2), "A1+C1");
  EXPECT_EQ(At(3, 1)->Value(), 2);
  EXPECT_EQ(app.sheet().cells().CellAt({2, 1}), sharedEmptyCell);
  run('R', 'I', "1");
  EXPECT_EQ(FormulaAt(5, 3), "A2+C2");
  run('C', 'D', "B");
  EXPECT_EQ(FormulaAt(4, 3), "A2+B2");
  run('R', 'D', "1");
  EXPECT_EQ(FormulaAt(4, 2), "A1+B1");
  EXPECT_EQ(At(4, 2)->Value(), 3);
  // The recalculation of the rebuild shows the broken formula's syntax message.
  app.Push({Key::F10, 'C', 'D'});
  app.PushText("A\r");
  app.Push({Key::Esc});
  app.RunLoop();
  // Column A held a referenced cell, so that reference is lost for good, while B1 has moved to A1
  // and the formula to C2.
  EXPECT_EQ(FormulaAt(3, 2), "?OFF?+A1");
  EXPECT_TRUE(At(3, 2)->HasError());
  EXPECT_EQ(Shown(3, 2), "  ERROR   ");
  EXPECT_EQ(At(1, 1)->Value(), 2);
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_TRUE(SameScreen(app.console().screen(), app.RedrawnScreen()));
}

TEST_F(ColumnRowCommandsTest, QuestionsAndEsc) {
  Put("A1", "1");
  app.sheet().SetChanged(false);
  const struct {
    KeyCode menu, item;
    const char* question;
  } cases[] = {
      {'C', 'I', "Insert new column before column: "},
      {'C', 'D', "Column to delete: "},
      {'C', 'W', "Column to change: "},
      {'R', 'I', "Insert new row before row: "},
      {'R', 'D', "Row to delete: "},
  };
  for (const auto& c : cases) {
    app.Keys({Key::F10, c.menu, c.item});  // the keys run out at the question
    EXPECT_EQ(app.RowText(MessageRow).substr(0, std::string(c.question).size()), c.question);
    // The run before ended at the question, so the command is chosen again before Esc can answer
    // it.
    app.Keys({Key::F10, c.menu, c.item, Key::Esc});
    EXPECT_FALSE(app.sheet().changed) << c.question;
    EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));
  }
  // ESC at the width question ends the command too.
  app.Keys({Key::F10, 'C', 'W', 'A', Key::Enter});
  EXPECT_EQ(app.RowText(MessageRow).substr(0, 11), "New width: ");
  app.Keys({Key::F10, 'C', 'W', 'A', Key::Enter, Key::Esc});
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(app.sheet().widths().Count(), 0);
}

TEST_F(ColumnRowCommandsTest, InsertWhileTheLastColumnIsInUseIsRefused) {
  Put("CRXO1", "5");
  Put("A1", "+CRXO1");
  app.sheet().SetChanged(false);
  // An insert at A would push CRXO1 past column 65535, so the command must refuse before moving
  // anything.
  app.Push({Key::F10, 'C', 'I'});
  app.PushText("A\r");
  app.RunLoop();
  EXPECT_NE(app.RowText(25).find("The last column is in use: nothing was inserted. Press ESC."),
            std::string::npos);
  app.Keys({Key::Esc});
  EXPECT_EQ(FormulaAt(1, 1), "CRXO1");
  EXPECT_EQ(At(1, 1)->Value(), 5);
  EXPECT_FALSE(app.sheet().changed);
}

TEST_F(ColumnRowCommandsTest, WidthChange) {
  Put("A1", "'Hello world");
  app.Push({Key::F10, 'C', 'W'});
  app.PushText("A\r2\r");  // below 3: complained about, edited again
  // Esc answers the complaint, Backspace removes the rejected 2, and 3 is accepted as the smallest
  // width.
  app.Keys({Key::Esc, Key::Backspace, '3', Key::Enter});
  EXPECT_EQ(app.sheet().widths().WidthOf(1), 3);
  EXPECT_EQ(app.TextAt(7, ScreenY(1), 13), "Hello world  ");  // A is 3 wide, B runs on
  // Each letter is centred in its column: " A " fills the 3 of A, and four blanks precede the B in
  // its 10.
  EXPECT_EQ(app.TextAt(7, 2, 8), " A     B");
  EXPECT_TRUE(SameScreen(app.console().screen(), app.RedrawnScreen()));
}

TEST_F(ColumnRowCommandsTest, AnInsertWithAutocalcOnLeavesItOff) {
  Put("A1", "1");
  app.Keys({Key::F8});
  ASSERT_TRUE(app.sheet().autoCalc);
  // The literal is split because a hex escape takes in every hex digit after it, and the A would
  // count as one.
  ASSERT_EQ(app.TextAt(1, 2, 4),
            "1\x04"
            "A ");
  app.Push({Key::F10, 'R', 'I'});
  app.PushText("1\r");
  app.RunLoop();
  EXPECT_FALSE(app.sheet().autoCalc);
  EXPECT_EQ(app.TextAt(1, 2, 4), "1\x04  ");
  EXPECT_EQ(At(1, 2)->Value(), 1);
}

TEST_F(ColumnRowCommandsTest, OutOfMemoryIsToldAndTheSheetStaysAsItWas) {
  int told = 0;
  bool completed = false;
  // Each round fails the next later request. The loop ends at the first n the command never
  // reaches, which means the deletion ran without a failure; 400 only bounds it.
  for (std::size_t n = 1; n < 400 && !completed; ++n) {
    TestApp fresh;
    for (const char* name : {"A1", "B1", "C1", "A2", "B2", "C2"}) {
      fresh.Push({Key::F5});
      fresh.PushText(std::string(name) + "\r'" + name + " label\r");
    }
    fresh.PushText("+A1..C1\r");  // into C2: the cursor stayed there
    fresh.RunLoop();
    fresh.sheet().SetChanged(false);
    const std::size_t readsBefore = fresh.terminal().reads().size();
    fresh.Push({Key::F10, 'C', 'D'});
    fresh.PushText("B\r");
    for (int i = 0; i < 4; ++i) fresh.Push({Key::Esc});  // for "Out of memory", and more
    {
      AllocFailureScope failing;
      failing.FailRequest(n);
      fresh.RunLoop();
      completed = failing.failures() == 0;
    }
    // Only two outcomes are allowed. Either the formula is still in C2 with the sheet unchanged,
    // or the deletion is complete, with the formula in B2 and its range shortened to A1..B1.
    const SheetWindow& sheet = fresh.sheet();
    const auto* formula = dynamic_cast<const FormulaCell*>(sheet.cells().CellAt({3, 2}));
    if (formula != nullptr && !sheet.changed) {
      // Refused: everything as it was, and the user was told.
      EXPECT_EQ(formula->FormulaText().View(), "A1..C1") << n;
      EXPECT_NE(sheet.cells().CellAt({2, 1}), sharedEmptyCell) << n;
      const std::vector<std::string> asked = fresh.terminal().Asked(readsBefore);
      EXPECT_NE(std::find(asked.begin(), asked.end(), "Out of memory. Press ESC."), asked.end())
          << n;
      ++told;
    } else {
      const auto* moved = dynamic_cast<const FormulaCell*>(sheet.cells().CellAt({2, 2}));
      ASSERT_NE(moved, nullptr) << n;
      EXPECT_EQ(moved->FormulaText().View(), "A1..B1") << n;
      EXPECT_TRUE(sheet.changed) << n;
    }
  }
  EXPECT_TRUE(completed);
  // Requires at least four refused rounds, so the test cannot pass without having exercised the
  // refusal.
  EXPECT_GT(told, 3);
}

}  // namespace
}  // namespace quorex
