// ScriptedConsole: the fixture for screen tests of every library. It makes a console context of
// its own (console/console_context.h) from a scripted terminal, which is also its clock: while
// it lives, that context is the installed one, with its own screen state (geometry, colours, a
// blank screen buffer, no resize handler; 80 x 25 and the colour table by default) and an
// empty keyboard; on destruction the context installed before is current again, untouched.
//
//   ScriptedConsole console;
//   console.PushKeys({Key::Down, Key::Esc});
//   EXPECT_TRUE(console.Run([] { ShowError("Disk full"); }));
//   EXPECT_EQ(console.RowText(25).substr(0, 10), "          ");
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_context.h"
#include "console/screen.h"
#include "console/test_scripted_terminal.h"
#include "console/virtual_screen.h"

namespace quorex {

class ScriptedConsole {
 public:
  // allocFailHandler: the allocation-failure handler in force while the console lives (the
  // application's fixture hands in the program's); none leaves the handler as it is.
  explicit ScriptedConsole(int rows = 25, int columns = 80, ColourMode mode = ColourMode::Colour,
                           std::optional<AllocFailHandler> allocFailHandler = std::nullopt);
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  void PushKeys(std::initializer_list<KeyCode> keys) { terminal_.PushKeys(keys); }
  void PushText(std::string_view text) { terminal_.PushText(text); }
  void PushTypeAhead(std::initializer_list<KeyCode> keys) { terminal_.PushTypeAhead(keys); }
  void PushResize(int rows, int columns) { terminal_.PushResize(rows, columns); }
  std::size_t KeysLeft() const { return terminal_.KeysLeft(); }

  // Runs fn. True when it returned by itself, false when it ended because the scripted keys
  // ran out (ScriptEnded).
  bool Run(const std::function<void()>& fn);

  // Row y of the screen buffer as a text (columns 1..columns); empty off the screen.
  std::string RowText(int y) const;
  // Attribute and character byte at (x, y) of the screen buffer.
  uint8_t AttrAt(int x, int y) const;
  char CharAt(int x, int y) const;
  // Bells rung so far.
  int Bells() const { return terminal_.bells(); }

  ScriptedTerminal& terminal() { return terminal_; }
  VirtualScreen& screen() { return context_.screen().buffer; }
  // The console's screen state (geometry, cursor shapes, colours).
  ScreenInfo& info() { return context_.screen(); }
  ConsoleContext& context() { return context_; }

 private:
  ScriptedTerminal terminal_;
  ConsoleContext context_;
};

}  // namespace quorex
