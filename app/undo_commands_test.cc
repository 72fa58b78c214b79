#include "app/undo_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include "app/sheet_window.h"
#include "app/test_app.h"
#include "app/test_one_sheet.h"
#include "console/keys.h"
#include "io/native_file.h"

namespace quorex {
namespace {

// What the current sheet would write to its file.
std::string SavedBytes(TestApp& app) {
  const std::string path = app.Path("snapshot");
  EXPECT_TRUE(WriteNativeFile(app.sheet(), path).ok());
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes to a cell and types an entry there.
void Put(TestApp& app, const std::string& cell, const std::string& text) {
  app.Push({Key::F5});
  app.PushText(cell + "\r" + text + "\r");
  app.RunLoop();
}

// Marks the block from `from` with Ins and the moves.
void Mark(TestApp& app, const std::string& from, std::initializer_list<KeyCode> moves) {
  app.Push({Key::F5});
  app.PushText(from + "\r");
  app.Push({Key::Ins});
  app.Push(moves);
  app.RunLoop();
}

// Keys, then a text, through the main loop.
void Send(TestApp& app, std::initializer_list<KeyCode> keys, const std::string& text = "") {
  app.Push(keys);
  app.PushText(text);
  app.RunLoop();
}

// A sheet with formulas referring to each other, a label running over its empty neighbours,
// a format range and a column width.
void Fill(TestApp& app) {
  Put(app, "A1", "10");
  Put(app, "B1", "+A1*2");
  Put(app, "C1", "'a label long enough to run over D1 and E1");
  Put(app, "F1", "9");
  Put(app, "A2", "5");
  Put(app, "B2", "+A1..A2");
  Put(app, "E3", "+B1+A2");
  Mark(app, "B1", {Key::Right, Key::Right, Key::Down, Key::Down});
  Send(app, {Key::F10, 'B', 'F', 'N'}, "2\rRN");  // B1..D3: 2 decimals, right
  Send(app, {Key::Ins});
  Send(app, {Key::F10, 'C', 'W'}, "D\r15\r");
  Send(app, {Key::F5}, "A1\r");
}

// The screen equals a fresh redraw of the state, the message line aside (a recalculation's
// progress message leaves it blank in its own colour).
::testing::AssertionResult AsRedrawn(TestApp& app) {
  VirtualScreen shown = app.console().screen();
  VirtualScreen expected = app.RedrawnScreen();
  for (int x = 1; x <= 80; ++x) {
    shown.SetCell(x, MessageRow, ScreenCell{' ', 0});
    expected.SetCell(x, MessageRow, ScreenCell{' ', 0});
  }
  return SameScreen(shown, expected);
}

struct Case {
  const char* what;
  std::function<void(TestApp&)> run;
};

const Case commands[] = {
    {"a number over a number formulas refer to", [](TestApp& a) { Put(a, "A1", "3"); }},
    {"a label running over empty cells", [](TestApp& a) { Put(a, "A3", "'a long label over B3"); }},
    {"a number where a label ran", [](TestApp& a) { Put(a, "D1", "1"); }},
    {"an edited formula",
     [](TestApp& a) {
       Send(a, {Key::F5}, "B1\r");
       Send(a, {Key::F10, 'E'}, "+1\r");
     }},
    {"Del of a cell that stopped a label",
     [](TestApp& a) {
       Send(a, {Key::F5}, "F1\r");
       Send(a, {Key::Del});
     }},
    {"Del of a number formulas refer to", [](TestApp& a) { Send(a, {Key::Del}); }},
    {"one-cell Format splitting a range",
     [](TestApp& a) {
       Send(a, {Key::F5}, "C2\r");
       Send(a, {Key::F10, 'F', 'N'}, "4\rLY");
     }},
    {"Block Format splitting a range",
     [](TestApp& a) {
       Mark(a, "A2", {Key::Right, Key::Right, Key::Down, Key::Down});
       Send(a, {Key::F10, 'B', 'F', 'Y', 'Y'});
     }},
    {"Block Restore",
     [](TestApp& a) {
       Mark(a, "C1", {Key::Down, Key::Down, Key::Down});
       Send(a, {Key::F10, 'B', 'R'});
     }},
    {"Block Copy onto itself, formulas shifted",
     [](TestApp& a) {
       Mark(a, "A1", {Key::Right, Key::Down});
       Send(a, {Key::F10, 'B', 'C'}, "B2\rNN");
     }},
    {"Block Delete",
     [](TestApp& a) {
       Mark(a, "A1", {Key::Right, Key::Right, Key::Down});
       Send(a, {Key::F10, 'B', 'D'});
     }},
    {"Column Insert", [](TestApp& a) { Send(a, {Key::F10, 'C', 'I'}, "B\r"); }},
    {"Column Delete turning references off the sheet",
     [](TestApp& a) {
       Send(a, {Key::F10, 'C', 'D'}, "A\r\x1b");  // Esc: the recalculation's syntax message
     }},
    {"Column Delete clipping a format range and a width",
     [](TestApp& a) { Send(a, {Key::F10, 'C', 'D'}, "D\r"); }},
    {"Row Insert", [](TestApp& a) { Send(a, {Key::F10, 'R', 'I'}, "2\r"); }},
    {"Row Delete",
     [](TestApp& a) {
       Send(a, {Key::F10, 'R', 'D'}, "1\r\x1b");
     }},
    {"Column Width", [](TestApp& a) { Send(a, {Key::F10, 'C', 'W'}, "C\r3\r"); }},
    {"Zap", [](TestApp& a) { Send(a, {Key::F10, 'S', 'Z', 'N'}); }},
};

// Every command, then undo, redo and undo again: the sheet writes the bytes it wrote before
// (after) the command, and the screen is what a fresh redraw of that state shows.
TEST(UndoCommandsTest, EveryCommandIsUndoneAndRedoneExactly) {
  for (const bool autoCalc : {false, true}) {
    for (const Case& c : commands) {
      SCOPED_TRACE(std::string(c.what) + (autoCalc ? ", Autocalc on" : ""));
      TestApp app;
      Fill(app);
      if (autoCalc) Send(app, {Key::F8});
      const std::string before = SavedBytes(app);
      c.run(app);
      const std::string after = SavedBytes(app);
      ASSERT_NE(after, before);
      ASSERT_TRUE(app.sheet().history().CanUndo());

      Send(app, {Key::CtrlZ});
      EXPECT_EQ(SavedBytes(app), before);
      EXPECT_EQ(app.sheet().autoCalc, autoCalc);
      EXPECT_TRUE(AsRedrawn(app));
      Send(app, {Key::CtrlY});
      EXPECT_EQ(SavedBytes(app), after);
      EXPECT_TRUE(AsRedrawn(app));
      Send(app, {Key::CtrlZ});
      EXPECT_EQ(SavedBytes(app), before);
      EXPECT_TRUE(AsRedrawn(app));
    }
  }
}

class UndoTest : public OneSheetTest {};

TEST_F(UndoTest, NothingToUndoOrRedoBeeps) {
  const int beeps = app.terminal().bells();
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(app.terminal().bells(), beeps + 1);
  Put("A1", "1");
  app.Keys({Key::CtrlY});
  EXPECT_EQ(app.terminal().bells(), beeps + 2);
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(At(1, 1), sharedEmptyCell);
  EXPECT_EQ(app.terminal().bells(), beeps + 2);
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(app.terminal().bells(), beeps + 3);
}

TEST_F(UndoTest, CtrlZInTheCellEditorChangesNothing) {
  Put("A1", "1");
  app.Push({Key::F5});
  app.PushText("A2\r2");
  app.Push({Key::CtrlZ, Key::Enter});
  app.RunLoop();
  EXPECT_EQ(At(1, 1)->Value(), 1);
  EXPECT_EQ(At(1, 2)->Value(), 2);
  // The entry is the last step: one undo takes A2 away and leaves A1.
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(At(1, 2), sharedEmptyCell);
  EXPECT_EQ(At(1, 1)->Value(), 1);
}

TEST_F(UndoTest, ANewChangeDropsWhatCouldBeRedone) {
  Put("A1", "1");
  Put("A2", "2");
  app.Keys({Key::CtrlZ});
  Put("A3", "3");
  EXPECT_FALSE(app.sheet().history().CanRedo());
  app.Keys({Key::CtrlY});  // beeps, nothing comes back
  EXPECT_EQ(At(1, 2), sharedEmptyCell);
  app.Keys({Key::CtrlZ, Key::CtrlZ});
  EXPECT_EQ(At(1, 3), sharedEmptyCell);
  EXPECT_EQ(At(1, 1), sharedEmptyCell);
}

TEST_F(UndoTest, TheCursorGoesToTheChangedCellAndTheWindowMovesOnlyIfItMust) {
  Put("B3", "1");
  Put("C40", "2");  // the window has scrolled down to row 40
  Send(app, {Key::F5}, "A39\r");
  const Block window = app.sheet().visible;
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(app.sheet().cursor, (CellPos{3, 40}));
  EXPECT_EQ(app.sheet().visible, window);
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(app.sheet().cursor, (CellPos{2, 3}));
  EXPECT_TRUE(app.sheet().visible.Contains(CellPos{2, 3}));
  EXPECT_TRUE(SameScreen(app.console().screen(), app.RedrawnScreen()));
}

TEST_F(UndoTest, WithAutocalcOffRestoredCellsShowTheValuesTheyShowed) {
  Put("A1", "1");
  Put("B1", "+A1*10");  // shows 10
  Put("A1", "2");       // B1 goes on showing 10: Autocalc is off
  Put("B1", "+A1*100");  // 200
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(At(2, 1)->Value(), 10);
  EXPECT_EQ(Shown(2, 1), "   10.0000");
  app.Keys({Key::F8});  // Autocalc on: recalculated at once
  EXPECT_EQ(At(2, 1)->Value(), 20);
  app.Keys({Key::CtrlY});
  EXPECT_EQ(At(2, 1)->Value(), 200);
  app.Keys({Key::CtrlZ});  // with Autocalc on, recalculated as after any change
  EXPECT_EQ(Shown(2, 1), "   20.0000");
}

TEST_F(UndoTest, UndoCancelsAMarkedBlock) {
  Put("A1", "1");
  app.Keys({Key::Ins, Key::Right});
  ASSERT_TRUE(app.sheet().blockMarked);
  app.Keys({Key::CtrlZ});
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_TRUE(SameScreen(app.console().screen(), app.RedrawnScreen()));
}

TEST_F(UndoTest, ACopyIntoAnotherSheetIsAStepOfThatSheet) {
  Put("A1", "1");
  app.Keys({Key::F10, 'S', 'O', 'N'});  // a second sheet, now current
  app.Keys({Key::F6});                  // back to the first
  app.Keys({Key::Ins});
  Send(app, {Key::F10, 'B', 'C'}, "2\rC3\rNN");
  EXPECT_EQ(At(3, 3, 2)->Value(), 1);
  EXPECT_FALSE(app.sheet(1).history().CanRedo());
  app.Keys({Key::F6});
  app.Keys({Key::CtrlZ});
  EXPECT_EQ(At(3, 3, 2), sharedEmptyCell);
  EXPECT_EQ(At(1, 1, 1)->Value(), 1);
}

// The changed mark follows the history: back at the state last saved (or left by Zap) it is
// gone, away from it it is there.
TEST_F(UndoTest, TheChangedMarkFollowsTheHistory) {
  const auto mark = [&] { return app.CharAt(20, 22); };  // the status row's mark column
  Put("A1", "1");
  Send(app, {Key::AltF2}, app.Path("saved") + "\r");
  ASSERT_FALSE(app.sheet().changed);
  Put("A2", "2");
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(mark(), '*');
  app.Keys({Key::CtrlZ});
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(mark(), ' ');
  app.Keys({Key::CtrlZ});  // before the save
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(mark(), '*');
  app.Keys({Key::CtrlY});
  EXPECT_FALSE(app.sheet().changed);
  app.Keys({Key::CtrlY});
  EXPECT_TRUE(app.sheet().changed);

  app.Keys({Key::F10, 'S', 'Z', 'N'});  // Zap: no unsaved changes
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(app.sheet().cells().Count(), 0);
  app.Keys({Key::CtrlZ});  // Zap undone: the sheet differs from the file again
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(At(1, 2)->Value(), 2);
  app.Keys({Key::CtrlY});
  EXPECT_FALSE(app.sheet().changed);
}

TEST_F(UndoTest, LoadAndCloseEndTheHistory) {
  Put("A1", "1");
  Send(app, {Key::AltF2}, app.Path("one") + "\r");
  Put("A2", "2");
  Send(app, {Key::F3}, app.Path("one") + "\rN");  // no to the save question
  EXPECT_FALSE(app.sheet().history().CanUndo());
  Put("A3", "3");
  app.Keys({Key::F4, 'N'});
  EXPECT_FALSE(app.sheet().history().CanUndo());
}

}  // namespace
}  // namespace quorex
