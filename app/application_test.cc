#include "app/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/memory.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"

namespace quorex {
namespace {

constexpr char Legend[] =
    " F2-Save F3-Load F7-Formula F8-AutoCalc F9-Recalc F10-Menu Ins-Block Alt-X-Exit";

TEST(StartUpTest, DrawsTheTitleTheMemoryLabelTheLegendAndOneWindow) {
  struct Size {
    int rows, columns;
  };
  for (const Size size : {Size{25, 80}, Size{40, 132}}) {
    SCOPED_TRACE(size.columns);
    TestApp app(size.rows, size.columns);
    const int columns = size.columns;
    EXPECT_EQ(app.TextAt(1, 1, 20), "Tessarine Calc V2.0 ");
    EXPECT_EQ(app.AttrAt(1, 1), Colour(ColourEntry::Title));
    EXPECT_EQ(app.TextAt(columns - 13, 1, 8), "Memory: ");
    EXPECT_EQ(app.AttrAt(columns - 13, 1), Colour(ColourEntry::Prompt));
    EXPECT_NE(app.CharAt(columns, 1), ' ');  // the free-memory figure ends the row
    EXPECT_EQ(app.AttrAt(columns, 1), Colour(ColourEntry::MemoryFigure));
    EXPECT_EQ(app.TextAt(1, size.rows, 80), std::string(Legend) + " ");
    EXPECT_EQ(app.AttrAt(2, size.rows), Colour(ColourEntry::LegendKey));   // "F2"
    EXPECT_EQ(app.AttrAt(4, size.rows), Colour(ColourEntry::LegendText));  // "-Save"
    EXPECT_EQ(app.AttrAt(columns, size.rows), Colour(ColourEntry::LegendText));
    // One empty sheet from row 2 to rows - 2, current, with its cursor on A1.
    ASSERT_EQ(app.application.sheetCount, 1);
    const SheetWindow& s = app.sheet();
    EXPECT_EQ(s.headerArea.y1, 2);
    EXPECT_EQ(s.contentsArea.y2, size.rows - 2);
    EXPECT_EQ(s.gridArea.x2, columns);
    EXPECT_EQ(app.TextAt(1, 2, 2), "1\x04");
    EXPECT_EQ(app.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
    EXPECT_EQ(app.TextAt(1, size.rows - 3, 8), "A1 Empty");
    EXPECT_EQ(app.RowText(size.rows - 1), std::string(columns, ' '));
    EXPECT_FALSE(app.application.quitRequested);
  }
}

TEST(StartUpTest, TooLittleMemoryEndsTheProgram) {
  EXPECT_EXIT(
      {
        TestApp app(25, 80, ColourMode::Colour, false);
        AllocFailureScope failure;
        failure.FailAll();
        app.Start();
      },
      ::testing::ExitedWithCode(1), "^Out of memory\\.\n$");
}

TEST(MainLoopTest, QuitKeys) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    bool quits;
  };
  const Case cases[] = {
      {"Alt-X", {Key::AltX}, true},           {"ESC y", {Key::Esc, 'y'}, true},
      {"ESC Y", {Key::Esc, 'Y'}, true},       {"ESC ESC", {Key::Esc, Key::Esc}, false},
      {"ESC n", {Key::Esc, 'n'}, false},      {"ESC Enter", {Key::Esc, Key::Enter}, false},
      {"ESC F1", {Key::Esc, Key::F1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    for (KeyCode key : c.keys) app.Push({key});
    EXPECT_EQ(app.RunLoop(), c.quits);
    EXPECT_EQ(app.application.quitRequested, c.quits);
    if (c.keys[0] == Key::Esc) {
      // 28 blanks in light green on black stand where the question was.
      EXPECT_EQ(app.RowText(24), std::string(80, ' '));
      EXPECT_EQ(app.AttrAt(1, 24), 0x0A);
      EXPECT_EQ(app.AttrAt(28, 24), 0x0A);
      EXPECT_NE(app.AttrAt(29, 24), 0x0A);
    }
  }
}

TEST(MainLoopTest, TheQuitQuestionStandsBelowTheCurrentWindow) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(2)));
  EXPECT_FALSE(app.Keys({Key::F6, Key::Esc}));
  // The first window ends on row 12; the question waits on row 13, over the second one.
  EXPECT_EQ(app.TextAt(1, 13, 29), "Do you really want to quit?  ");
  EXPECT_EQ(app.AttrAt(1, 13), 0x0A);
  EXPECT_EQ(app.RowText(24), std::string(80, ' '));
}

TEST(MainLoopTest, SlashOpensTheMenuAndABlankStartsACellEntry) {
  {
    TestApp app;
    EXPECT_FALSE(app.Keys({'/'}));
    EXPECT_EQ(app.TextAt(1, 24, 20), "Spreadsheet, Block, ");
    EXPECT_EQ(app.application.entryEditor, nullptr);
  }
  {
    TestApp app;
    EXPECT_FALSE(app.Keys({Key::F10}));
    EXPECT_EQ(app.TextAt(1, 24, 20), "Spreadsheet, Block, ");
  }
  for (KeyCode key : {KeyCode{' '}, KeyCode{'a'}, KeyCode{'~'}}) {
    SCOPED_TRACE(key);
    TestApp app;
    EXPECT_FALSE(app.Keys({key}));
    // The keys ran out while the entry editor waited for the next one.
    EXPECT_NE(app.application.entryEditor, nullptr);
  }
}

TEST(MainLoopTest, KeysWithoutARowAreIgnored) {
  TestApp app;
  EXPECT_FALSE(app.Keys({Key::Down}));
  const VirtualScreen before = ScreenBuffer();
  const CellPos cursor = app.sheet().cursor;
  EXPECT_FALSE(app.Keys({Key::ShiftFunctionKey(1), Key::F11, Key::CtrlHome, Key::AltF1, 0x7F, 0x01,
                         Key::Enter, Key::Backspace, 0xE1}));
  EXPECT_EQ(ScreenBuffer().cells(), before.cells());
  EXPECT_EQ(app.sheet().cursor, cursor);
  EXPECT_EQ(app.application.entryEditor, nullptr);
}

// A burst (a paste, a network terminal) is dispatched key by key, also when every entry
// recalculates.
TEST(MainLoopTest, KeysTypedAheadAreEachDispatchedInOrder) {
  for (bool autocalc : {false, true}) {
    SCOPED_TRACE(autocalc);
    TestApp app;
    if (autocalc) app.Keys({Key::F8});
    app.console().PushTypeAhead({'1', Key::Enter, Key::Down, '2', Key::Enter, Key::Down, '+', 'A',
                                 '1', '+', 'A', '2', Key::Enter, Key::Right, 'x'});
    EXPECT_FALSE(app.RunLoop());
    EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 1);
    EXPECT_EQ(app.sheet().cells().CellAt({1, 2})->Value(), 2);
    EXPECT_EQ(app.sheet().cells().CellAt({1, 3})->Value(), 3);
    EXPECT_EQ(app.sheet().autoCalc, autocalc);
    // The last key started an entry in B3 that waits for more.
    EXPECT_EQ(app.sheet().cursor, (CellPos{2, 3}));
    EXPECT_EQ(app.TextAt(1, 24, 2), "x ");
  }
}

// Keys pressed while a long recalculation runs are discarded; those typed after it are not.
TEST(MainLoopTest, KeysThatArriveDuringALongCommandAreDiscarded) {
  for (int64_t workMs : {LongCommandMs - 1, LongCommandMs}) {
    SCOPED_TRACE(workMs);
    TestApp app;
    app.terminal().PushKeysTaking(workMs, {Key::F9});
    app.terminal().PushKeysAt(1, {'9', Key::Enter, Key::Down});
    app.terminal().PushKeysAt(1000, {'7', Key::Enter});
    EXPECT_FALSE(app.RunLoop());
    const bool dropped = workMs >= LongCommandMs;
    EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), dropped ? 7 : 9);
    EXPECT_EQ(app.sheet().cells().CellAt({1, 2})->Value(), dropped ? 0 : 7);
  }
}

TEST(MainLoopTest, EachTurnShowsTheCurrentCellInformation) {
  TestApp app;
  EXPECT_FALSE(app.Keys({Key::Right, Key::Down}));
  EXPECT_EQ(app.TextAt(1, 22, 19), "B2 Empty           ");
  EXPECT_EQ(app.AttrAt(1, 22), Colour(ColourEntry::CellName));
}

TEST(HeapErrorHookTest, ShowsOutOfMemoryForRequestsOverZeroBytes) {
  TestApp app;
  const std::string legend = app.RowText(25);
  app.Push({Key::Enter, Key::Esc});
  AllocFailureScope failure;
  failure.FailAll();
  EXPECT_TRUE(app.console().Run([] { EXPECT_EQ(Allocate(64), nullptr); }));
  EXPECT_EQ(app.console().Bells(), 1);
  EXPECT_NE(app.terminal().presented().RowText(25).find("Out of memory. Press ESC."),
            std::string::npos);
  EXPECT_EQ(app.RowText(25), legend);
  // A request for nothing fails without a message.
  EXPECT_TRUE(app.console().Run([] { HeapErrorHook(0); }));
  EXPECT_EQ(app.console().Bells(), 1);
}

// A command that meets a lack of memory many times (a redo filing many cells, each asking
// for room) reports it once and runs to its end: it never waits for ESC at every request.
TEST(HeapErrorHookTest, OneCommandReportsALackOfMemoryOnce) {
  TestApp app;
  app.Push({Key::Esc});
  AllocFailureScope failure;
  failure.FailAll();
  EXPECT_TRUE(app.console().Run([] {
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(Allocate(64), nullptr);
  }));
  EXPECT_EQ(app.console().Bells(), 1);
  EXPECT_EQ(failure.failures(), 1000u);
  // The next command reports again.
  BeginCommandForMemoryReports();
  app.Push({Key::Esc});
  EXPECT_TRUE(app.console().Run([] { EXPECT_EQ(Allocate(64), nullptr); }));
  EXPECT_EQ(app.console().Bells(), 2);
}

TEST(ResizeTest, LaysTheWindowsOutAgainAndKeepsTheMessageLine) {
  TestApp app;
  app.Push({'/'});
  app.console().PushResize(25, 100);
  EXPECT_FALSE(app.RunLoop());
  EXPECT_EQ(ScreenState().columns, 100);
  EXPECT_EQ(app.TextAt(87, 1, 8), "Memory: ");
  EXPECT_EQ(app.sheet().gridArea.x2, 100);
  EXPECT_EQ(app.TextAt(1, 24, 20), "Spreadsheet, Block, ");
  EXPECT_EQ(app.TextAt(1, 25, 8), " F2-Save");
  EXPECT_EQ(app.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
}

TEST(ShutdownTest, ReleasesEverySheetAndTheMenus) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(3)));
  EXPECT_TRUE(app.Keys({Key::AltX}));
  EXPECT_TRUE(app.Shutdown());
  EXPECT_EQ(app.application.firstSheet, nullptr);
  EXPECT_EQ(app.application.currentSheet, nullptr);
  EXPECT_EQ(app.application.sheetCount, 0);
  EXPECT_TRUE(app.application.menu(MenuId::Main).itemText().empty());
  EXPECT_TRUE(app.application.menu(MenuId::Options).itemText().empty());
}

TEST(ResizeTest, NarrowerScreenKeepsTheCursorColumnInView) {
  TestApp app(25, 120);
  for (const char* cell : {"H1", "J1", "K1"}) {
    app.Push({Key::F5});
    app.Type(std::string(cell) + "\r'" + cell + " label\r");
  }
  app.Push({Key::F5});
  app.Type("K1\r");
  app.console().PushResize(25, 80);
  EXPECT_FALSE(app.Keys({Key::Right}));
  // E to K after the resize; Right then shows F to L, packed from screen column 7.
  EXPECT_EQ(app.sheet().visible, Block({6, 1}, {12, 19}));
  EXPECT_EQ(app.TextAt(27, 3, 10), "H1 label  ");
  EXPECT_EQ(app.TextAt(47, 3, 20), "J1 label  K1 label  ");
  EXPECT_EQ(app.AttrAt(67, 3), Colour(ColourEntry::CellCursor));
  EXPECT_TRUE(SameScreen(ScreenBuffer(), app.RedrawnScreen()));
}

// The screen of the program started at rows x columns after `keys` (the keys run out while
// it waits for the next one), with the free-memory figure blanked.
VirtualScreen ScreenAfter(int rows, int columns, const std::vector<KeyCode>& keys) {
  TestApp app(rows, columns);
  for (KeyCode key : keys) app.Push({key});
  app.RunLoop();
  VirtualScreen screen = ScreenBuffer();
  screen.Fill(columns - 5, 1, columns, 1, Colour(ColourEntry::Normal));
  return screen;
}

// A resize in the many-lines mode while something waits on the message line or the bottom
// row: the screen is then exactly the one the program shows when started at the new size,
// and after the closing keys too.
TEST(ResizeTest, WhatWaitsOnTheMessageLineMovesWithIt) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;     // up to the wait
    std::vector<KeyCode> closing;  // what ends it
  };
  const std::vector<Case> cases = {
      {"the Block menu", {'/', 'B'}, {Key::Esc}},
      {"the main menu after ESC from the Block menu", {'/', 'B', Key::Esc}, {Key::Esc}},
      {"a prompt with its text", {Key::F5, 'C', '1'}, {'2', Key::Enter}},
      {"a yes/no question", {Key::F10, 'F'}, {'N'}},
      {"the error line over a cell entry", {'1', ' ', '2', Key::Enter}, {Key::Esc}},
      {"the quit question", {Key::Esc}, {'N'}},
  };
  for (const Case& c : cases) {
    for (int rows : {30, 50}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rows) + " rows");
      std::vector<KeyCode> all = c.keys;
      all.insert(all.end(), c.closing.begin(), c.closing.end());
      const VirtualScreen waiting = ScreenAfter(rows, 80, c.keys);
      const VirtualScreen closed = ScreenAfter(rows, 80, all);

      // The keys run out while it waits (the run then ends there), or after the closing
      // keys.
      for (bool closing : {false, true}) {
        TestApp app(40, 80);
        for (KeyCode key : c.keys) app.Push({key});
        app.console().PushResize(rows, 80);
        if (closing) {
          for (KeyCode key : c.closing) app.Push({key});
        }
        EXPECT_FALSE(app.RunLoop());
        ASSERT_EQ(ScreenState().rows, rows);
        VirtualScreen& shown = ScreenBuffer();
        shown.Fill(75, 1, 80, 1, Colour(ColourEntry::Normal));
        const VirtualScreen& expected = closing ? closed : waiting;
        EXPECT_TRUE(SameScreen(shown, expected)) << (closing ? "closed" : "waiting");
        EXPECT_EQ(shown.cursorX(), expected.cursorX());
        EXPECT_EQ(shown.cursorY(), expected.cursorY());
      }
    }
  }
}

}  // namespace
}  // namespace quorex
