/*
 * Runs Block Sort from the menu by key presses on a small marked block and checks the questions
 * asked, the cells the grid then shows and the changed mark. SetUp enters the block anew for each
 * test. The questions are read back from the terminal's record of reads, starting at a position
 * taken just before the keys are sent.
 */
#include "app/sort_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/test_one_sheet.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

class SortCommandTest : public OneSheetTest {
 protected:
  void SetUp() override {
    Put("A1", "3");
    Put("A2", "1");
    Put("A3", "2");
    Put("B1", "'c");
    Put("B2", "'a");
    Put("B3", "'b");
    // The block A1..B3, marked from A1.
    app.Push({Key::F5});
    app.PushText("A1\r");
    app.Push({Key::Ins, Key::Right, Key::Down, Key::Down});
    app.RunLoop();
    // Cleared after the entries, so a changed mark seen later comes from the sort.
    app.sheet().SetChanged(false);
  }
  std::string Column(int col) const {
    std::string shown;
    for (int row = 1; row <= 3; ++row) shown += Shown(col, row) + "|";
    return shown;
  }
};

TEST_F(SortCommandTest, TheBlocksFirstColumnIsOfferedAndTheGridShowsTheSort) {
  const std::size_t from = app.terminal().reads().size();
  app.Keys({Key::F10, 'B', 'S', Key::Enter, 'a'});
  const std::vector<std::string> asked = app.terminal().Asked(from);
  // Stops the test before the indexing below if fewer questions were asked.
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[2], "Sort by column: A");
  EXPECT_EQ(asked[3], "Order - (A)scending, (D)escending:");
  EXPECT_EQ(Column(1), "    1.0000|    2.0000|    3.0000|");
  // Rows move whole: 3 c, 1 a, 2 b become 1 a, 2 b, 3 c, so column B follows its keys.
  EXPECT_EQ(Column(2), "a         |b         |c         |");
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_TRUE(app.sheet().blockMarked);
  // Another key column, descending; then one undo step puts the first sort's order back.
  app.Keys({Key::F10, 'B', 'S', Key::Backspace, 'b', Key::Enter, 'D'});
  EXPECT_EQ(Column(2), "c         |b         |a         |");
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(Column(2), "a         |b         |c         |");
}

TEST_F(SortCommandTest, AColumnOutsideTheBlockIsRefusedAndEscChangesNothing) {
  const std::size_t from = app.terminal().reads().size();
  // C is refused; the first ESC answers the error and the second leaves the column question.
  app.Keys({Key::F10, 'B', 'S', Key::Backspace, 'C', Key::Enter, Key::Esc, Key::Esc});
  const std::vector<std::string> asked = app.terminal().Asked(from);
  ASSERT_GE(asked.size(), 4u);
  EXPECT_NE(
      std::find(asked.begin(), asked.end(), "You must enter a column from A to B. Press ESC."),
      asked.end());
  app.Keys({Key::F10, 'B', 'S', Key::Enter, Key::Esc});
  EXPECT_EQ(Column(1), "    3.0000|    1.0000|    2.0000|");
  EXPECT_FALSE(app.sheet().changed);
}

}  // namespace
}  // namespace quorex
