/*
 * Connects a scripted terminal to a console context and reads results straight from the context's
 * screen buffer.
 */
#include "console/test_console.h"

#include "console/terminal_gone.h"

namespace quorex {

ScriptedConsole::ScriptedConsole(int rows, int columns, ColourMode mode,
                                 std::optional<AllocFailHandler> allocFailHandler)
    : terminal_(rows, columns, mode),
      context_(terminal_,
               ConsoleOptions{.clock = &terminal_, .allocFailHandler = allocFailHandler}) {
  // The gone note is process-wide, so one left by earlier code would otherwise carry into this
  // console.
  ForgetTerminalGone();
}

ScriptedConsole::~ScriptedConsole() { ForgetTerminalGone(); }

bool ScriptedConsole::Run(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const ScriptEnded&) {
    // Only the end of the script is caught; other exceptions pass on to the caller.
    return false;
  }
}

std::string ScriptedConsole::RowText(int y) const { return context_.screen().buffer.RowText(y); }

uint8_t ScriptedConsole::AttrAt(int x, int y) const {
  return context_.screen().buffer.Cell(x, y).attribute;
}

char ScriptedConsole::CharAt(int x, int y) const {
  return static_cast<char>(context_.screen().buffer.Cell(x, y).character);
}

}  // namespace quorex
