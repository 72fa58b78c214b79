// A terminal backend for tests: key codes go in through a queue, and what the program showed
// comes out (the screen as last presented, the cursor position and shape, bells, the number of
// presents and of cells sent). No real terminal is touched.
//
// When the queue runs dry, ReadKey throws ScriptEnded. That exception is a test-only way to end
// a run that would otherwise wait for a key forever; ScriptedConsole::Run catches it. Code
// under test must let it pass (no catch (...) around key reads).
//
// The terminal is its own clock (Milliseconds, base/clock.h), which moves only when the script
// says so: a key read waits until the key's arrival time, a key pushed with a working time
// makes the program's work after reading it take that long, and Advance moves the clock on. Keys
// pushed with PushKeys arrive just when they are read: they are never waiting before, so a test's
// script is never taken for keys typed during a long command. Keys pushed as typed ahead are
// waiting from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "console/terminal.h"
#include "console/virtual_screen.h"

namespace quorex {

// Thrown by ScriptedTerminal::ReadKey when no scripted key is left.
class ScriptEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "the scripted keys ran out"; }
};

class ScriptedTerminal : public Terminal, public Clock {
 public:
  explicit ScriptedTerminal(int rows = 25, int columns = 80, ColourMode mode = ColourMode::Colour);

  // Queues keys read by later GetKey calls, in order.
  void PushKeys(std::initializer_list<KeyCode> keys);
  // Queues the character codes of a text (one key per byte).
  void PushText(std::string_view text);
  // Queues keys that count as typed ahead: waiting from the start (KeyPressed sees them and
  // FlushKeys discards them).
  void PushTypeAhead(std::initializer_list<KeyCode> keys);
  // Queues keys that arrive at clock time `at`: waiting once the clock has reached it; a read
  // before then waits, moving the clock to `at`.
  void PushKeysAt(int64_t at, std::initializer_list<KeyCode> keys);
  // Queues keys each of whose commands takes `workMs`: once such a key is read, the clock
  // moves on by workMs after the program's first look at it (the look that notes the read).
  void PushKeysTaking(int64_t workMs, std::initializer_list<KeyCode> keys);
  // Moves the clock on.
  void Advance(int64_t ms) { now_ += ms; }
  // Queues a size change: when the reader reaches it, the terminal takes the new size and
  // ReadKey reports the change.
  void PushResize(int rows, int columns);
  // When the queue runs dry, the next `times` reads give ESC before ReadKey throws: a script
  // that does not know which questions a run will ask (a command failed part-way) ends each
  // of them the way a user who gives up does.
  void AnswerEscWhenDry(int times) { dryEscapes_ = times; }
  // The ESC answers of AnswerEscWhenDry not given yet.
  int dryEscapesLeft() const { return dryEscapes_; }
  // Called when the queue runs dry, before the ESC answers and ScriptEnded: it may push more
  // keys (a test that makes up its keys as the program runs) and tells whether it did.
  void SetRefill(std::function<bool()> refill) { refill_ = std::move(refill); }
  // Throws away every queued key and size change.
  void DropKeys() { queue_.clear(); }
  // Queues a mouse report (Key::Mouse with its event) and a bracketed paste (Key::Paste with
  // its text); typedAhead: waiting from the start, as PushTypeAhead's keys.
  void PushMouse(MouseEvent event, bool typedAhead = false);
  void PushPaste(std::string_view text, bool typedAhead = false);
  // What SetClipboard was given, in order.
  const std::vector<std::string>& clipboard() const { return clipboard_; }
  // Queues a hang-up: when the reader reaches it, the terminal is gone
  // (console/terminal_gone.h) and ReadKey gives no key.
  void PushHangUp();
  // Keys (and size changes) still queued.
  std::size_t KeysLeft() const { return queue_.size(); }

  // The screen as it was last presented.
  const VirtualScreen& presented() const { return presented_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  // Cells that differed from the previous present, summed over all presents, and for the
  // last present alone.
  std::size_t cellsSent() const { return cellsSent_; }
  std::size_t lastCellsSent() const { return lastCellsSent_; }
  bool restored() const { return restored_; }

  // What the user saw at each key read, in order: the presented screen's message line (row
  // rows - 1) and bottom row, blanks at both ends trimmed. The read at which the script ran
  // out is the last.
  struct ReadView {
    std::string messageLine;
    std::string bottomRow;
  };
  const std::vector<ReadView>& reads() const { return reads_; }
  // What the user was asked at the reads from `from` on, one entry per question: the error
  // line while it shows an error ("... Press ESC."), otherwise the message line. A message
  // line that only adds what is being typed to the one before is the same question; a blank
  // one asks nothing.
  std::vector<std::string> Asked(std::size_t from = 0) const;

  TerminalSize Size() const override { return size_; }
  ColourMode colourMode() const override { return mode_; }
  void Present(const VirtualScreen& screen) override;
  std::optional<KeyCode> ReadKey() override;
  bool KeyWaiting() override;
  void Bell() override { ++bells_; }
  int64_t Milliseconds() override;
  void Restore() override { restored_ = true; }
  MouseEvent LastMouse() const override { return lastMouse_; }
  std::string TakePaste() override { return std::move(lastPaste_); }
  void SetClipboard(std::string_view text) override { clipboard_.emplace_back(text); }

 private:
  // A key never waiting before it is read: it arrives just then.
  static constexpr int64_t ArrivesWhenRead = INT64_MAX;

  struct Entry {
    KeyCode key = 0;
    int64_t arrival = ArrivesWhenRead;  // clock time from which the key is waiting
    int64_t workMs = 0;                 // how long the work after reading it takes
    bool resize = false;
    TerminalSize size{};
    bool hangUp = false;  // the terminal goes away here
    MouseEvent mouse = {};  // for Key::Mouse
    std::string paste = {};  // for Key::Paste
  };
  MouseEvent lastMouse_;
  std::string lastPaste_;
  std::vector<std::string> clipboard_;
  int64_t now_ = 0;
  int64_t pendingWork_ = 0;
  std::deque<Entry> queue_;
  int dryEscapes_ = 0;
  std::function<bool()> refill_;
  TerminalSize size_;
  ColourMode mode_;
  VirtualScreen presented_;
  bool presentedOnce_ = false;
  int presents_ = 0;
  int bells_ = 0;
  std::size_t cellsSent_ = 0;
  std::size_t lastCellsSent_ = 0;
  bool restored_ = false;
  std::vector<ReadView> reads_;
};

}  // namespace quorex
