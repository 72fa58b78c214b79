// TestApp: the fixture for headless tests of the application. While it lives, a scripted
// console (console/test_console.h) is the screen and keyboard, the application's handlers are
// installed (HeapErrorHook, the resize handler), and the fixture's own `application` is
// started on it; on destruction the application is released without questions and everything
// is put back. Tests reach the application as `app.application`.
//
//   TestApp app;                        // started with one empty sheet, 80 x 25
//   app.Keys({Key::Down, Key::Down});   // runs the main loop until the keys run out
//   EXPECT_EQ(app.sheet().cursor.row, 3);
//   EXPECT_TRUE(app.Keys({Key::AltX})); // true: the loop ended by itself (a quit key)
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "base/memory.h"
#include "base/test_files.h"
#include "console/test_console.h"

namespace quorex {

class TestApp {
 public:
  // A console of rows x columns. With `start` the application is started at once with no
  // sheet names (Start); otherwise the caller pushes keys and calls Start itself.
  explicit TestApp(int rows = 25, int columns = 80, ColourMode mode = ColourMode::Colour,
                   bool start = true);
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  // Runs application.Init with the given command-line names. True when it returned by
  // itself, false when it waited for a key after the scripted keys ran out.
  bool Start(const std::vector<std::string>& names = {});

  // Queues keys (or the character codes of a text) and runs the main loop until it ends by
  // itself (true: a quit key) or the keys run out (false).
  bool Keys(std::initializer_list<KeyCode> keys);
  bool Type(std::string_view text);
  // Runs the main loop on the keys already queued.
  bool RunLoop();
  // Runs application.Done on the keys already queued; true when it completed.
  bool Shutdown();

  // Queues keys without running anything (for Start, Shutdown or a later Keys).
  void Push(std::initializer_list<KeyCode> keys) { console_.PushKeys(keys); }
  void PushText(std::string_view text) { console_.PushText(text); }

  // The current sheet and the n-th sheet of the list (1 = first).
  SheetWindow& sheet() const { return *application.currentSheet; }
  SheetWindow& sheet(int n) const;

  // The screen as the program drew it.
  std::string RowText(int y) const { return console_.RowText(y); }
  uint8_t AttrAt(int x, int y) const { return console_.AttrAt(x, y); }
  char CharAt(int x, int y) const { return console_.CharAt(x, y); }
  // Text of row y from column x, `length` characters.
  std::string TextAt(int x, int y, int length) const;

  // The screen a full redraw of the present state shows (the whole screen, the current
  // sheet's marker and cursor cell, its cell information, the free-memory figure as shown);
  // the screen buffer is left as it was. A screen equal to it shows nothing stale: no cell out
  // of place, no second cursor bar.
  VirtualScreen RedrawnScreen() const;

  ScriptedConsole& console() { return console_; }
  ScriptedTerminal& terminal() { return console_.terminal(); }

  // A path in a directory of the fixture's own, made at the first call and removed with
  // everything in it when the fixture goes.
  std::string Path(std::string_view name);
  // The paths of n empty sheet files sheet1 ... sheetN made there.
  std::vector<std::string> SheetFiles(int n);

 private:
  ScriptedConsole console_;
  std::unique_ptr<ScratchDir> directory_;

 public:
  // The application under test (mutable: RedrawnScreen draws with it and puts the screen
  // back).
  mutable Application application;
};

// The help file that ships with the program (app/QUOREX.HLP of the source tree).
std::string ShippedHelpFile();

// Success when the two screens hold the same characters and attributes; otherwise names the
// first row that differs, with both versions of it.
::testing::AssertionResult SameScreen(const VirtualScreen& shown, const VirtualScreen& expected);

}  // namespace quorex
