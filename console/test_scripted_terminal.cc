/*
 * Plays a test's script to the program and records what the program shows. The Push methods append
 * to one queue and ReadKey takes from its front, so keys, size changes and a hang-up happen in the
 * order queued. Present keeps a copy of the screen; ReadKey notes its two lowest rows, and Asked
 * turns those notes into questions. Time is a counter that ReadKey moves to a key's arrival and
 * Milliseconds moves on by the work a key left pending.
 */
#include "console/test_scripted_terminal.h"

#include <algorithm>
#include <csignal>

#include "base/test_new_failure.h"
#include "console/keys.h"
#include "console/terminal_gone.h"

namespace quorex {

ScriptedTerminal::ScriptedTerminal(int rows, int columns, ColourMode mode)
    : size_{rows, columns}, mode_(mode), presented_(1, 1) {}

void ScriptedTerminal::PushKeys(std::initializer_list<KeyCode> keys) {
  const NewFailurePause unfailed;
  for (KeyCode key : keys) queue_.push_back(Entry{.key = key});
}

void ScriptedTerminal::PushText(std::string_view text) {
  const NewFailurePause unfailed;
  // Through uint8_t a byte such as E9h becomes key 233; where char is signed it would otherwise be
  // negative.
  for (char c : text) queue_.push_back(Entry{.key = static_cast<uint8_t>(c)});
}

void ScriptedTerminal::PushMouse(MouseEvent event, bool typedAhead) {
  const NewFailurePause unfailed;
  queue_.push_back(Entry{.key = Key::Mouse,
                         .arrival = typedAhead ? INT64_MIN : ArrivesWhenRead,
                         .mouse = event});
}

void ScriptedTerminal::PushPaste(std::string_view text, bool typedAhead) {
  const NewFailurePause unfailed;
  queue_.push_back(Entry{.key = Key::Paste,
                         .arrival = typedAhead ? INT64_MIN : ArrivesWhenRead,
                         .paste = std::string(text)});
}

void ScriptedTerminal::PushTypeAhead(std::initializer_list<KeyCode> keys) {
  const NewFailurePause unfailed;
  for (KeyCode key : keys) queue_.push_back(Entry{.key = key, .arrival = INT64_MIN});
}

void ScriptedTerminal::PushKeysAt(int64_t at, std::initializer_list<KeyCode> keys) {
  const NewFailurePause unfailed;
  for (KeyCode key : keys) queue_.push_back(Entry{.key = key, .arrival = at});
}

void ScriptedTerminal::PushKeysTaking(int64_t workMs, std::initializer_list<KeyCode> keys) {
  const NewFailurePause unfailed;
  for (KeyCode key : keys) queue_.push_back(Entry{.key = key, .workMs = workMs});
}

void ScriptedTerminal::PushResize(int rows, int columns) {
  const NewFailurePause unfailed;
  queue_.push_back(Entry{.resize = true, .size = TerminalSize{rows, columns}});
}

void ScriptedTerminal::PushHangUp() {
  const NewFailurePause unfailed;
  queue_.push_back(Entry{.hangUp = true});
}

// Pending work is added after the result is taken: with the clock at 100 and a key taking 500, the
// first call gives 100 and the next 600.
int64_t ScriptedTerminal::Milliseconds() {
  const int64_t now = now_;
  now_ += pendingWork_;
  pendingWork_ = 0;
  return now;
}

void ScriptedTerminal::Present(const VirtualScreen& screen) {
  // What the terminal records is the test's, not the program's: never failed.
  const NewFailurePause unfailed;
  ++presents_;
  std::size_t changed = 0;
  // The flag matters for a first screen of 1 x 1, the size presented_ starts with. The comparison
  // by index below needs equal sizes.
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
  const NewFailurePause unfailed;
  // Noted before the queue is looked at, so the read that throws ScriptEnded leaves a view too.
  // Until the first Present the screen has one row and nothing is noted.
  if (presented_.rows() >= 2) {
    reads_.push_back(
        {TrimmedRow(presented_, presented_.rows() - 1), TrimmedRow(presented_, presented_.rows())});
  }
  if (queue_.empty() && refill_) refill_();
  if (queue_.empty() && dryEscapes_ > 0) {
    --dryEscapes_;
    return Key::Esc;
  }
  if (queue_.empty()) throw ScriptEnded();
  Entry entry = queue_.front();
  queue_.pop_front();
  // ArrivesWhenRead is the largest int64_t and must not become the time. The clock never goes back
  // here: at 50, an arrival of 200 moves it to 200, one of 20 leaves it.
  if (entry.arrival != ArrivesWhenRead && entry.arrival > now_) now_ = entry.arrival;
  if (entry.resize) {
    size_ = entry.size;
    return std::nullopt;
  }
  if (entry.hangUp) {
    NoteTerminalGone(SIGHUP);
    return std::nullopt;
  }
  pendingWork_ += entry.workMs;
  if (entry.key == Key::Mouse) lastMouse_ = entry.mouse;
  if (entry.key == Key::Paste) lastPaste_ = std::move(entry.paste);
  return entry.key;
}

std::vector<std::string> ScriptedTerminal::Asked(std::size_t from) const {
  std::vector<std::string> asked;
  for (std::size_t i = from; i < reads_.size(); ++i) {
    const bool error = reads_[i].bottomRow.find("Press ESC.") != std::string::npos;
    const std::string& text = error ? reads_[i].bottomRow : reads_[i].messageLine;
    if (text.empty()) continue;  // nothing asked: the main loop waits for a key
    // Compared with the question as first seen: after "Name:", both "Name: ab" and "Name: a" are
    // skipped, so typing and deleting add no entry.
    if (asked.empty() || !text.starts_with(asked.back())) asked.push_back(text);
  }
  return asked;
}

// Only the front entry counts: a size change there hides keys typed ahead behind it until it is
// read.
bool ScriptedTerminal::KeyWaiting() {
  return !queue_.empty() && !queue_.front().resize && queue_.front().arrival <= now_;
}

}  // namespace quorex
