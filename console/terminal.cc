#include "console/terminal.h"

namespace quorex {

namespace {

// The backend the console talks to; set by screenInfo.Init.
Terminal* activeTerminal = nullptr;

}  // namespace

Terminal* ActiveTerminal() { return activeTerminal; }

Terminal* SetTerminal(Terminal* terminal) {
  Terminal* previous = activeTerminal;
  activeTerminal = terminal;
  return previous;
}

}  // namespace quorex
