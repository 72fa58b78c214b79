/*
 * Feeds pastes to a test terminal and reads back what the sheet holds, and in the other direction
 * checks the text that Alt-C sends to the clipboard. Pastes and keys share one queue and are
 * handled in the order they were pushed once the loop runs. Cells are compared by their edit text,
 * which tells a label from a number or a formula.
 */
#include "app/clipboard_commands.h"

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

class ClipboardTest : public OneSheetTest {
 protected:
  // Goto comes first in the queue, so the paste finds the cursor already at the given cell.
  void Paste(const std::string& at, const std::string& text) {
    app.Push({Key::F5});
    app.PushText(at + "\r");
    app.terminal().PushPaste(text);
    app.RunLoop();
  }
  // What re-creates the cell at (col, row) ("" for none).
  std::string Held(uint16_t col, uint16_t row) const {
    // Four decimals are asked for, so 2.5 reads "2.5000"; a label reads with its leading
    // apostrophe.
    TextBuffer text;
    At(col, row)->EditText(4, text);
    return text.AsString();
  }
  std::vector<std::string> Row(uint16_t row, uint16_t columns = 3) const {
    std::vector<std::string> held;
    for (uint16_t col = 1; col <= columns; ++col) held.push_back(Held(col, row));
    return held;
  }
};

using Texts = std::vector<std::string>;

TEST_F(ClipboardTest, APastedTableFillsTheCellsFromTheCursorAsEntryReadsThem) {
  struct Case {
    const char* what;
    std::string text;
    Texts row1, row2;
  };
  const Case cases[] = {
      {"tab-separated", "Item\tPrice\nTea\t2.5\n", {"'Item", "'Price", ""}, {"'Tea", "2.5000", ""}},
      {"CSV",
       "name,total\n\"Smith, J\",+A2*2\n",
       {"'name", "'total", ""},
       {"'Smith, J", "A2*2", ""}},
      {"a reference is a formula, a word a label",
       "B2\tx y\t-3",
       {"B2", "'x y", "-3.0000"},
       {"", "", ""}},
  };
  for (const Case& c : cases) {
    // Without this, cells of the case before would remain where the next paste has no field, as in
    // row 2 of the last case.
    app.sheet().Zap();
    Paste("A1", c.text);
    EXPECT_EQ(Row(1), c.row1) << c.what;
    EXPECT_EQ(Row(2), c.row2) << c.what;
  }
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(Shown(1, 1), "    0.0000");  // the grid is drawn: the formula B2 reads an empty cell
}

TEST_F(ClipboardTest, AnEmptyFieldLeavesItsCellAndTheWholePasteIsOneUndoStep) {
  Put("B1", "7");
  Paste("A1", "1\t\t3\n4\t5\t6");
  EXPECT_EQ(Row(1), (Texts{"1.0000", "7.0000", "3.0000"}));
  EXPECT_EQ(Row(2), (Texts{"4.0000", "5.0000", "6.0000"}));
  // One undo takes back all five cells; B1 keeps its 7 because that came from an earlier step.
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(Row(1), (Texts{"", "7.0000", ""}));
  EXPECT_EQ(Row(2), (Texts{"", "", ""}));
}

TEST_F(ClipboardTest, OneLineGoesIntoTheCellEditorAsTyped) {
  app.terminal().PushPaste("+1+2");
  app.Push({Key::Backspace, '5', Key::Enter});
  app.RunLoop();
  EXPECT_EQ(Held(1, 1), "6.0000");  // "+1+5"
}

TEST_F(ClipboardTest, APastePastTheLastColumnOrRowIsRefused) {
  const std::size_t from = app.terminal().reads().size();
  // CRXN is column 65534, so three fields would need 65534 + 3 - 1 = 65536, one past the last
  // column. The row alone would fit.
  Paste("CRXN65535", "a\tb\tc");
  app.Keys({Key::Esc});
  const std::vector<std::string> asked = app.terminal().Asked(from);
  EXPECT_NE(std::find(asked.begin(), asked.end(),
                      "The paste does not fit: it runs past the last column or row. Press ESC."),
            asked.end());
  EXPECT_EQ(app.sheet().cells().Count(), 0);
  EXPECT_FALSE(app.sheet().changed);
}

TEST_F(ClipboardTest, AltCSendsTheMarkedBlockAsShown) {
  Put("A1", "'Tea");
  Put("B1", "2.5");
  Put("A2", "+B1*2");
  app.Keys({Key::AltC});  // no block: nothing
  EXPECT_TRUE(app.terminal().clipboard().empty());
  app.Push({Key::F5});
  app.PushText("A1\r");
  app.Push({Key::Ins, Key::Right, Key::Down, Key::AltC});
  app.RunLoop();
  ASSERT_EQ(app.terminal().clipboard().size(), 1u);
  // B2 is empty but inside the block, so its row still gets the tab before the line end.
  EXPECT_EQ(app.terminal().clipboard()[0], "Tea\t2.5000\n5.0000\t\n");
  EXPECT_TRUE(app.sheet().blockMarked);
  // With formula display on, a formula's text.
  app.Keys({Key::F7, Key::AltC});
  EXPECT_EQ(app.terminal().clipboard().back(), "Tea\t2.5000\nB1*2\t\n");
}

}  // namespace
}  // namespace quorex
