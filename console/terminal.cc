#include "console/terminal.h"

#include <chrono>

namespace quorex {

namespace {

// The backend the console talks to; set by screenInfo.Init.
Terminal* activeTerminal = nullptr;

}  // namespace

int64_t Terminal::Milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

Terminal* ActiveTerminal() { return activeTerminal; }

Terminal* SetTerminal(Terminal* terminal) {
  Terminal* previous = activeTerminal;
  activeTerminal = terminal;
  return previous;
}

}  // namespace quorex
