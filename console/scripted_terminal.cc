/*
 * Plays a terminal from a script: the Push methods queue keys and resizes, and ReadKey hands them
 * out in order, throwing ScriptEnded once the queue is empty. Present keeps a copy of the last
 * screen shown and counts the cells that differ from it.
 */
#include "console/scripted_terminal.h"

#include <algorithm>

namespace quorex {

ScriptedTerminal::ScriptedTerminal(int rows, int columns, ColourMode mode)
    : size_{rows, columns}, mode_(mode), presented_(1, 1) {}

void ScriptedTerminal::PushKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) queue_.push_back(Entry{key, false, false, {}});
}

void ScriptedTerminal::PushText(std::string_view text) {
  // Going through uint8_t keeps bytes above 127 positive: 0xE9 becomes key code 233, not a
  // negative number.
  for (char c : text) queue_.push_back(Entry{static_cast<uint8_t>(c), false, false, {}});
}

void ScriptedTerminal::PushTypeAhead(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) queue_.push_back(Entry{key, true, false, {}});
}

void ScriptedTerminal::PushResize(int rows, int columns) {
  queue_.push_back(Entry{0, false, true, TerminalSize{rows, columns}});
}

void ScriptedTerminal::Present(const VirtualScreen& screen) {
  ++presents_;
  std::size_t changed = 0;
  // With no earlier screen of the same size to compare, the whole screen counts as sent: 2000
  // cells for 25 x 80.
  if (!presentedOnce_ || screen.rows() != presented_.rows() ||
      screen.columns() != presented_.columns()) {
    changed = screen.cells().size();
  } else {
    const auto& now = screen.cells();
    const auto& before = presented_.cells();
    for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] == before[i] ? 0 : 1;
  }
  presented_ = screen;
  presentedOnce_ = true;
  lastCellsSent_ = changed;
  cellsSent_ += changed;
}

namespace {

// Row y of a screen as a text, blanks at both ends trimmed.
std::string TrimmedRow(const VirtualScreen& screen, int y) {
  std::string text;
  for (const ScreenCell& cell : screen.ReadRow(y, 1, screen.columns())) {
    text += static_cast<char>(cell.character);
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<KeyCode> ScriptedTerminal::ReadKey() {
  // The two bottom rows are recorded before the queue is checked, so a read that ends the script
  // is recorded too. Before the first Present the 1 x 1 start screen records nothing.
  if (presented_.rows() >= 2) {
    reads_.push_back({TrimmedRow(presented_, presented_.rows() - 1),
                      TrimmedRow(presented_, presented_.rows())});
  }
  if (queue_.empty()) throw ScriptEnded();
  Entry entry = queue_.front();
  queue_.pop_front();
  if (entry.resize) {
    // The new size takes effect only when its entry is read, not when it is pushed.
    size_ = entry.size;
    return std::nullopt;
  }
  return entry.key;
}

// Only type-ahead at the front counts; an ordinary queued key reports false although ReadKey would
// return it.
bool ScriptedTerminal::KeyWaiting() { return !queue_.empty() && queue_.front().typedAhead; }

}  // namespace quorex
