#include "console/test_console.h"

#include "console/terminal_gone.h"

namespace quorex {

ScriptedConsole::ScriptedConsole(int rows, int columns, ColourMode mode)
    : terminal_(rows, columns, mode), saved_(screenInfo) {
  screenInfo = ScreenInfo();
  screenInfo.Init(terminal_);
  ForgetTerminalGone();
}

ScriptedConsole::~ScriptedConsole() {
  ForgetTerminalGone();
  screenInfo = saved_;
}

bool ScriptedConsole::Run(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

std::string ScriptedConsole::RowText(int y) const { return ScreenBuffer().RowText(y); }

uint8_t ScriptedConsole::AttrAt(int x, int y) const { return ScreenBuffer().Cell(x, y).attribute; }

char ScriptedConsole::CharAt(int x, int y) const {
  return static_cast<char>(ScreenBuffer().Cell(x, y).character);
}

}  // namespace quorex
