/*
 * Runs the option commands by key and by menu on a scripted application and checks cell values,
 * sheet settings and the drawn screen. The OptionCommandsTest cases other than the last start from
 * StaleFormula, whose out-of-date B1 shows whether a command recalculated. The screen-height tests
 * build their own TestApp with a chosen number of rows.
 */
#include "app/option_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "console/screen.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// One sheet on 80 x 25: the window's corner is at (1, 2); B1 is drawn at (17, 3).
std::string Corner(const TestApp& app) { return app.TextAt(1, 2, 4); }
std::string ShownB1(const TestApp& app) { return app.TextAt(17, 3, 10); }

class OptionCommandsTest : public ::testing::Test {
 protected:
  // A1 holds 5 and B1 the formula +A1*2, last calculated when A1 held 1.
  void StaleFormula() {
    app.Type("1\r");
    app.Keys({Key::Right});
    app.Type("+A1*2\r");
    app.Keys({Key::Left});
    app.Type("5\r");
    // 1*2 = 2 from the first entry: automatic recalculation is off, so typing 5 leaves B1 as it
    // was. With an up-to-date B1 the tests could not see a recalculation.
    ASSERT_EQ(B1()->Value(), 2);
  }
  const Cell* B1() const { return app.sheet().cells().CellAt({2, 1}); }

  TestApp app;
};

TEST_F(OptionCommandsTest, RecalcByKeyAndMenu) {
  StaleFormula();
  app.Keys({Key::F9});
  EXPECT_EQ(B1()->Value(), 10);
  EXPECT_EQ(ShownB1(app), "   10.0000");
  // B1 keeps 10 until the menu command runs, then becomes 6*2 = 12.
  app.Type("6\r");
  app.Keys({Key::F10, 'O', 'R'});
  EXPECT_EQ(B1()->Value(), 12);
  EXPECT_EQ(ShownB1(app), "   12.0000");
}

TEST_F(OptionCommandsTest, RecalcStopsOnTheErrorLineOnceAPassForFormulasThatNoLongerParse) {
  StaleFormula();  // B1 holds +A1*2
  app.Keys({Key::Right, Key::Down});
  app.Type("+A1\r");  // B2
  ASSERT_TRUE(app.sheet().cells().CellAt({2, 2})->IsFormula());
  // As references into a deleted line leave them.
  CellTable& cells = SpreadsheetTestPeer(app.sheet()).cells();
  // The casts hold because StaleFormula put a formula in B1 and B2 was just checked to be one.
  auto* b1 = static_cast<FormulaCell*>(cells.CellAt({2, 1}));
  auto* b2 = static_cast<FormulaCell*>(cells.CellAt({2, 2}));
  ASSERT_TRUE(b1->FormulaText().Assign("A1*#REF"));
  ASSERT_TRUE(b2->FormulaText().Assign("(A1"));
  const std::string legend = app.RowText(25);
  const int bells = app.console().Bells();

  // One ESC ends the pass's one message (other keys are passed over); the second formula
  // shows none.
  app.Keys({Key::F9, 'x', Key::Esc});
  EXPECT_EQ(app.console().Bells(), bells + 1);
  EXPECT_EQ(app.RowText(25), legend);
  EXPECT_TRUE(b1->HasError());
  EXPECT_TRUE(b2->HasError());
  EXPECT_EQ(ShownB1(app), "  ERROR   ");
  // The message comes while the pass is under way (the keys run out there), every pass.
  app.Keys({Key::F9});
  EXPECT_NE(app.RowText(25).find("Expected expression. Press ESC."), std::string::npos);
  EXPECT_EQ(app.RowText(24).substr(0, 28), "Recalculating cell values...");
  // Counted from before the first pass: one bell for each of the two passes, not one for each bad
  // formula.
  EXPECT_EQ(app.console().Bells(), bells + 2);
}

TEST_F(OptionCommandsTest, FormulaDisplayShowsTheTextAndAnF) {
  StaleFormula();
  // Of the four cells the third is the place of A and the fourth that of F; both are blank while
  // the settings are off.
  EXPECT_EQ(Corner(app), "1\x04  ");
  app.Keys({Key::F7});
  EXPECT_TRUE(app.sheet().formulaDisplay);
  EXPECT_EQ(ShownB1(app), "A1*2      ");
  EXPECT_EQ(Corner(app), "1\x04 F");
  app.Keys({Key::F10, 'O', 'F'});
  EXPECT_FALSE(app.sheet().formulaDisplay);
  EXPECT_EQ(ShownB1(app), "    2.0000");
  EXPECT_EQ(Corner(app), "1\x04  ");
}

TEST_F(OptionCommandsTest, AutocalcSwitchedOnRecalculatesAtOnce) {
  StaleFormula();
  app.Keys({Key::F8});
  EXPECT_TRUE(app.sheet().autoCalc);
  // The literal is split because \x takes every hexadecimal digit that follows: the A would be
  // read as part of the number.
  EXPECT_EQ(Corner(app),
            "1\x04"
            "A ");
  EXPECT_EQ(B1()->Value(), 10);
  EXPECT_EQ(ShownB1(app), "   10.0000");
  // Switched off: no calculation, and later entries leave the formula alone.
  app.Keys({Key::F10, 'O', 'A'});
  EXPECT_FALSE(app.sheet().autoCalc);
  EXPECT_EQ(Corner(app), "1\x04  ");
  // This would make B1 7*2 = 14 if automatic recalculation were still on.
  app.Type("7\r");
  EXPECT_EQ(B1()->Value(), 10);
}

TEST_F(OptionCommandsTest, OptionsChangeTheCurrentSheetOnly) {
  app.Keys({Key::F10, 'S', 'O', 'N'});
  app.Keys({Key::F7, Key::F8});
  EXPECT_TRUE(app.sheet(2).formulaDisplay);
  EXPECT_TRUE(app.sheet(2).autoCalc);
  EXPECT_FALSE(app.sheet(1).formulaDisplay);
  EXPECT_FALSE(app.sheet(1).autoCalc);
}

TEST(ScreenLinesTest, SwitchesBetween25RowsAndTheFullHeight) {
  TestApp app(40, 80);
  ASSERT_EQ(ScreenState().rows, 40);
  EXPECT_EQ(app.application.menu(MenuId::Options).itemText(),
            "Screen lines, Recalc, Formula display, Autocalc");
  app.Keys({Key::F10, 'S', 'O', 'N'});  // two windows
  app.Keys({Key::F10, 'O', 'S'});
  EXPECT_EQ(ScreenState().rows, 25);
  // The last two rows stay free for the message line and the legend, so the lower window ends at
  // 25 - 2 = 23 here and at 40 - 2 = 38 below.
  EXPECT_EQ(app.sheet(1).contentsArea.y2, 12);
  EXPECT_EQ(app.sheet(2).contentsArea.y2, 23);
  EXPECT_EQ(app.TextAt(1, 1, 19), "Tessarine Calc V2.0");
  EXPECT_EQ(app.TextAt(2, 25, 2), "F2");
  EXPECT_EQ(app.console().screen().cursorShape(), 0x2000);
  EXPECT_EQ(app.CharAt(2, 13), '\x04');  // the current sheet's marker
  app.Keys({Key::F10, 'O', 'S'});
  EXPECT_EQ(ScreenState().rows, 40);
  EXPECT_EQ(app.sheet(1).contentsArea.y2, 19);
  EXPECT_EQ(app.sheet(2).contentsArea.y2, 38);
  EXPECT_EQ(app.TextAt(2, 40, 2), "F2");
}

TEST(ScreenLinesTest, ATerminalOf25RowsSaysItHasNoOtherHeight) {
  TestApp app(25, 80);
  const std::size_t mark = app.terminal().reads().size();
  app.Keys({Key::F10, 'O', 'S', Key::Esc});
  EXPECT_EQ(app.terminal().Asked(mark).back(), "The terminal has only 25 lines. Press ESC.");
  EXPECT_EQ(ScreenState().rows, 25);
  // On a taller terminal later, the first choice is still the 25 rows.
  app.terminal().PushResize(40, 80);
  app.Keys({});
  // ScreenLines flipped the choice, saw no change in height and flipped it back; left flipped, the
  // resize would bring up 40 rows here.
  EXPECT_EQ(ScreenState().rows, 25);
  app.Keys({Key::F10, 'O', 'S'});
  EXPECT_EQ(ScreenState().rows, 40);
}

TEST(QuitTest, QuitFromTheMenuEndsTheLoopWithoutAQuestion) {
  TestApp app;
  app.Type("5\r");
  EXPECT_TRUE(app.Keys({Key::F10, 'Q'}));
  EXPECT_TRUE(app.application.quitRequested);
  EXPECT_TRUE(app.sheet().changed);  // the save question comes at shutdown
}

TEST(ScreenLinesTest, TheCursorCellStaysInViewOnTheShorterScreen) {
  TestApp app(40, 80);
  app.Push({Key::F5});
  app.Type("A30\r'label\r");
  app.Push({Key::F10});
  app.Type("OS");
  ASSERT_EQ(ScreenState().rows, 25);
  // Rows 12 to 30 are 19 rows, drawn on screen rows 3 to 21, so A30 is now the bottom one and is
  // checked at screen row 21. With row 1 still on top the window would end at row 19 and hide the
  // cursor.
  EXPECT_EQ(app.sheet().visible, Block({1, 12}, {7, 30}));
  EXPECT_FALSE(app.Type("5\r"));
  EXPECT_EQ(app.sheet().cells().CellAt({1, 30})->Value(), 5);
  EXPECT_EQ(app.TextAt(1, 21, 16), "30        5.0000");
  EXPECT_EQ(app.AttrAt(7, 21), Colour(ColourEntry::CellCursor));
  // What was drawn step by step must equal a full redraw.
  EXPECT_TRUE(SameScreen(ScreenBuffer(), app.RedrawnScreen()));
}

}  // namespace
}  // namespace quorex
