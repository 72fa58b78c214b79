/*
 * Drives cell entry, Del and Goto through queued keys, as a user at the keyboard would, and checks
 * the outcome in the cells, the sheet's changed flag and the screen. Push only queues keys, while
 * Type and Keys also run the command loop until the queue is empty. A run can therefore stop
 * inside a waiting editor or prompt, which lets a test read the message line. The next run starts
 * again from the sheet, so the keys that open the prompt are sent anew.
 */
#include "app/cell_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_one_sheet.h"
#include "base/memory.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// The bottom row of the 80 x 25 screen (the status row is 22).
constexpr int BottomRow = 25;

class CellCommandsTest : public OneSheetTest {};

TEST_F(CellCommandsTest, TypedEntriesMakeTheirKinds) {
  struct Case {
    const char* typed;
    CellKind kind;
    Real value;
    bool error;
  };
  // Every entry goes into A1 and replaces the one before. An expression without a cell reference
  // is stored as its result, so 2*3 gives a Value cell of 6, while a reference makes a formula. A2
  // is empty and reads as 0, so a2+1 gives 1.
  const Case cases[] = {
      {"5", CellKind::Value, 5, false},         {" x", CellKind::Text, 0, false},
      {"'Hi", CellKind::Text, 0, false},        {"\\=", CellKind::Repeat, 0, false},
      {"2*3", CellKind::Value, 6, false},       {"1/0", CellKind::Value, 0, true},
      {"+A2*2", CellKind::Formula, 0, false},   {"a2+1", CellKind::Formula, 1, false},
      {"@sqrt(16)", CellKind::Value, 4, false},
  };
  for (const Case& c : cases) {
    app.Type(std::string(c.typed) + "\r");
    const Cell* cell = At(1, 1);
    EXPECT_EQ(cell->Kind(), c.kind) << c.typed;
    EXPECT_EQ(cell->HasError(), c.error) << c.typed;
    if (c.kind != CellKind::Text && c.kind != CellKind::Repeat) {
      EXPECT_EQ(cell->Value(), c.value) << c.typed;
    }
  }
  // A formula keeps its text as typed, without the leading "+".
  app.Type("+b2+1\r");
  const auto* formula = dynamic_cast<const FormulaCell*>(At(1, 1));
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->FormulaText().View(), "b2+1");
}

TEST_F(CellCommandsTest, EnterStoresShowsAndMarksTheSheetChanged) {
  EXPECT_FALSE(app.sheet().changed);
  app.Type("5\r");
  EXPECT_EQ(Shown(1, 1), "    5.0000");
  EXPECT_TRUE(app.sheet().changed);
  // The status row carries a star at column 20 once the sheet is changed; the test of Del on an
  // empty cell expects a blank there.
  EXPECT_EQ(app.CharAt(20, 22), '*');
  // The editor's line is blanked afterwards.
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));
  EXPECT_EQ(app.application.entryEditor, nullptr);
}

TEST_F(CellCommandsTest, TheEditorSpansTheMessageLine) {
  app.Type("abc");  // the keys run out while the editor waits
  EXPECT_EQ(app.RowText(MessageRow), "abc" + std::string(77, ' '));
  EXPECT_EQ(app.AttrAt(1, MessageRow), Colour(ColourEntry::EditField));
  EXPECT_EQ(app.AttrAt(79, MessageRow), Colour(ColourEntry::EditField));
}

TEST_F(CellCommandsTest, TheCursorRowIsRedrawnFromTheCursorColumn) {
  app.Type("'Hello world, this is long\r");
  EXPECT_EQ(Shown(1, 1, 30), "Hello world, this is long     ");
  // A number in B1 cuts A1's text short; C1 goes blank.
  app.Keys({Key::Right});
  app.Type("1\r");
  EXPECT_EQ(Shown(1, 1, 30), "Hello worl    1.0000          ");
  // Deleting B1 lets the text run on again.
  app.Keys({Key::Del});
  // The redraw starts at B, the cursor column, so drawing the empty B1 must pick up the text of A1
  // that runs over it.
  EXPECT_EQ(Shown(1, 1, 30), "Hello world, this is long     ");
}

TEST_F(CellCommandsTest, EscOrAnEmptiedTextLeavesTheCellAsItWas) {
  app.Type("5\r");
  // The first entry set the flag; it is cleared so that the last check can tell whether an
  // abandoned entry set it again.
  app.sheet().SetChanged(false);
  app.Push({'7', Key::Esc});
  app.RunLoop();
  // An emptied text ends RunCellEntry's loop without a call of EnterText, so the history step is
  // cancelled and the row is not redrawn.
  app.Push({'7', Key::Backspace, Key::Enter});
  app.RunLoop();
  EXPECT_EQ(At(1, 1)->Value(), 5);
  EXPECT_EQ(Shown(1, 1), "    5.0000");
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));
}

TEST_F(CellCommandsTest, EditOfAnEmptyCellAndEnterChangesNothing) {
  app.Keys({Key::F10, 'E'});
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));  // an empty editor is waiting
  app.Keys({Key::F10, 'E', Key::Enter});
  EXPECT_EQ(At(1, 1), sharedEmptyCell);
  EXPECT_FALSE(app.sheet().changed);
}

TEST_F(CellCommandsTest, EditStartsWithTheTextThatRecreatesTheCell) {
  app.Type("'abc\r");
  app.Keys({Key::F10, 'E'});
  EXPECT_EQ(app.TextAt(1, MessageRow, 5), "'abc ");
  // The editing cursor starts after the last character, so the d lands at the end. The apostrophe
  // marks a label and is not part of its contents.
  app.Keys({Key::F10, 'E', 'd', Key::Enter});
  EXPECT_EQ(At(1, 1)->ContentsText(8, false, 80), "abcd");

  app.Keys({Key::Down});
  app.Type("2.5\r");
  app.Keys({Key::F10, 'E'});
  EXPECT_EQ(app.TextAt(1, MessageRow, 11), "2.50000000 ");
  app.Keys({Key::F10, 'E', Key::Home, '1', Key::Enter});
  EXPECT_EQ(At(1, 2)->Value(), 12.5L);
}

TEST_F(CellCommandsTest, ABadFormulaIsEditedAgainAtTheError) {
  app.Type("1 2\r");  // the keys run out while the error line waits for ESC
  EXPECT_NE(app.RowText(BottomRow).find("Expected operator. Press ESC."), std::string::npos);
  EXPECT_EQ(At(1, 1), sharedEmptyCell);
  // After ESC the text is back in the editor with the cursor on the "2": "+" goes before it.
  app.Push({'1', ' ', '2', Key::Enter, Key::Esc});
  app.RunLoop();
  EXPECT_EQ(app.TextAt(1, MessageRow, 4), "1 2 ");
  // The Esc answers the error line, not the editor. The entry loop then edits again from the error
  // position, so the plus makes "1 +2", which is 3.
  app.Push({'1', ' ', '2', Key::Enter, Key::Esc, '+', Key::Enter});
  app.RunLoop();
  EXPECT_EQ(At(1, 1)->Kind(), CellKind::Value);
  EXPECT_EQ(At(1, 1)->Value(), 3);
}

TEST_F(CellCommandsTest, ABadFormulaAbandonedWithEscLeavesTheCell) {
  app.Type("9\r");
  app.Push({'(', '1', Key::Enter, Key::Esc, Key::Esc});
  app.RunLoop();
  EXPECT_EQ(At(1, 1)->Value(), 9);
  EXPECT_EQ(app.application.entryEditor, nullptr);
}

TEST_F(CellCommandsTest, AutocalcRecalculatesAfterAnEntry) {
  Put("A1", "1");
  Put("B1", "+A1*2");
  Put("A1", "5");
  // B1 was worked out as 2 when A1 held 1 and stays so until F8 turns autoCalc on; the next entry,
  // 6, then brings it to 12.
  EXPECT_EQ(At(2, 1)->Value(), 2);  // no automatic recalculation yet
  app.Keys({Key::F8});
  Put("A1", "6");
  EXPECT_EQ(At(2, 1)->Value(), 12);
  EXPECT_EQ(Shown(2, 1), "   12.0000");
}

TEST(CellEntryMemoryTest, NoMemoryForTheNewCellKeepsTheOldOne) {
  // Whichever request of the entry fails, A1 holds the old or the new number, never nothing.
  for (std::size_t n = 1; n <= 12; ++n) {
    TestApp local;
    local.Type("5\r");
    local.sheet().SetChanged(false);
    {
      AllocFailureScope failure;
      failure.FailRequest(n);
      // The spare Escs answer the error lines that a failed request may bring up.
      local.Push({'7', Key::Enter, Key::Esc, Key::Esc, Key::Esc});
      local.RunLoop();
    }
    const Cell* cell = local.sheet().cells().CellAt({1, 1});
    ASSERT_EQ(cell->Kind(), CellKind::Value) << n;
    EXPECT_TRUE(cell->Value() == 5 || cell->Value() == 7) << n;
    if (cell->Value() == 7) {
      EXPECT_TRUE(local.sheet().changed) << n;
    }
  }
}

TEST_F(CellCommandsTest, DelOnAnEmptyCellChangesNothing) {
  app.Keys({Key::Del});
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(app.CharAt(20, 22), ' ');
}

TEST_F(CellCommandsTest, DelRemovesTheCellAndBringsTheExtentDown) {
  Put("B7", "1");
  Put("D3", "2");
  // lastUsed joins the highest column, from D3, with the highest row, from B7, though D7 itself is
  // empty. The cursor is still on D3, so Del removes that cell and leaves B7 to set both.
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{4, 7}));
  app.sheet().SetChanged(false);
  app.Keys({Key::Del});
  EXPECT_EQ(At(4, 3), sharedEmptyCell);
  EXPECT_EQ(Shown(4, 3), std::string(10, ' '));
  EXPECT_EQ(app.sheet().lastUsed, (CellPos{2, 7}));
  EXPECT_TRUE(app.sheet().changed);
}

TEST_F(CellCommandsTest, GotoInsideTheWindowMovesOnlyTheCursor) {
  app.Keys({Key::F5});
  EXPECT_EQ(app.TextAt(1, MessageRow, 12), "Go to cell: ");
  app.Push({Key::F5});
  app.Type("c5\r");
  EXPECT_EQ(app.sheet().cursor, (CellPos{3, 5}));
  EXPECT_EQ(app.sheet().visible, (Block{{1, 1}, {7, 19}}));
  EXPECT_EQ(app.AttrAt(ScreenX(3), ScreenY(5)), Colour(ColourEntry::CellCursor));
  EXPECT_NE(app.AttrAt(ScreenX(1), ScreenY(1)), Colour(ColourEntry::CellCursor));
}

TEST_F(CellCommandsTest, GotoOutsideTheWindowPutsTheCellTopLeft) {
  ASSERT_TRUE(SpreadsheetTestPeer(app.sheet()).widths().SetWidth(27, 15));  // AA
  app.Push({Key::F5});
  app.Type("Z100\r");
  const SheetWindow& sheet = app.sheet();
  EXPECT_EQ(sheet.cursor, (CellPos{26, 100}));
  // AA is 15 wide, so Z to AE take 10 + 15 + 4 * 10 = 65 columns; AF would bring that to 75, one
  // more than fits.
  EXPECT_EQ(sheet.visible, (Block{{26, 100}, {31, 118}}));
  EXPECT_EQ(app.TextAt(1, 3, 6), "100   ");
  EXPECT_EQ(app.TextAt(7, 2, 10), "    Z     ");
  EXPECT_EQ(app.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
  // Z..AE take 65 of the grid's 74 columns: the blank strip starts right after them.
  EXPECT_FALSE(sheet.noStrip);
  EXPECT_EQ(sheet.stripArea.x1, 7 + 65);
}

TEST_F(CellCommandsTest, GotoNearTheSheetEdgesFillsTheWindow) {
  app.Push({Key::F5});
  app.Type("CRXO65535\r");
  // CRXO is column 65535, the last one: 3 * 17576 + 18 * 676 + 24 * 26 + 15. The cell cannot go
  // top left here, so the 19 rows end at 65535 and start at 65517.
  EXPECT_EQ(app.sheet().cursor, (CellPos{65535, 65535}));
  EXPECT_EQ(app.sheet().visible.bottomRight, (CellPos{65535, 65535}));
  EXPECT_EQ(app.sheet().visible.topLeft.row, 65535 - 19 + 1);
}

TEST_F(CellCommandsTest, GotoLeavesTheBlockAndEscChangesNothing) {
  app.Keys({Key::Ins, Key::Right, Key::Down});
  const Block block = app.sheet().block;
  app.Push({Key::F5});
  app.Type("A1\r");
  EXPECT_TRUE(app.sheet().blockMarked);
  EXPECT_EQ(app.sheet().block, block);
  // Right first takes the cursor from A1 to B1, so ending there shows that Esc dropped the typed
  // C3.
  app.Keys({Key::Right, Key::F5, 'C', '3', Key::Esc});
  EXPECT_EQ(app.sheet().cursor, (CellPos{2, 1}));
}

}  // namespace
}  // namespace quorex
