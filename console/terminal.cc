#include "console/terminal.h"

#include <chrono>

#include "console/screen.h"

namespace quorex {

int64_t Terminal::Milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

Terminal* ActiveTerminal() { return screenInfo.terminal; }

}  // namespace quorex
