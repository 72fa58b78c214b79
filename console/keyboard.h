// Reading keys: the key code of the next key, waiting for one key out of a set, emptying the
// keyboard buffer, and the keyboard start-up. Ending the program is in console/program_end.h.
//
// Keys come from the active terminal backend (console/terminal.h). Before every blocking read
// the virtual screen is presented, so what the user sees is up to date when a key is awaited.
// A terminal resize noticed while waiting is handled there too (console/screen.h,
// SetResizeHandler), never inside a signal handler.
//
// Typed-ahead keys are kept and read in order (a burst, a paste, a network terminal), with one
// exception: a command is long once it has worked LongCommandMs since the last key was read,
// and the keys that arrived while a long command worked are discarded before the next key is
// read. To tell those apart, each key read takes the keys already waiting into the keyboard's
// own buffer: they were typed before the work that follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace quorex {

// How long a command works before the keys that arrive meanwhile are discarded.
inline constexpr int64_t LongCommandMs = 250;

// The keyboard's state: the keys read from the terminal ahead of time, oldest first, in a
// ring, and when the work since the last key read began. It belongs to the console context
// (console/console_context.h), so its keys and times are those of that context's terminal
// and clock. When the ring is full the rest stays in the terminal.
struct KeyboardState {
  static constexpr std::size_t BufferedKeys = 4096;

  std::array<KeyCode, BufferedKeys> keys{};
  std::size_t first = 0;
  std::size_t count = 0;
  std::optional<int64_t> busySince;  // when the last key was read; none before the first look
  // What a buffered Key::Mouse or Key::Paste carries: the event in the key's slot, the texts in
  // the order of their keys.
  std::array<MouseEvent, BufferedKeys> mice{};
  std::deque<std::string> pastes;
  // Those of the last key read.
  MouseEvent mouse;
  std::string paste;
};

// Waits for a key and returns its code. Presents the screen first. When the work since the
// last key read was long (LongCommandMs), the keys that arrived during it are discarded
// first; keys typed before it are read in order. With the scripted test
// terminal, running out of keys throws quorex::ScriptEnded (console/test_scripted_terminal.h).
KeyCode GetKey();

// GetKey, with codes 32 to 126 turned to upper case (a-z become A-Z); other codes unchanged.
KeyCode GetKeyUpper();

// Repeats GetKeyUpper until the code is 27 (ESC) or the code's low byte is one of the
// characters of `set`; returns that low byte (27 for ESC). Extended keys have low byte 0 and
// are skipped unless the set holds a 0 byte.
uint8_t WaitForKeyIn(std::string_view set);

// True when a key is waiting to be read (typed ahead); never blocks.
bool KeyPressed();

// The event of the last Key::Mouse read (GetKey and the others), and the text of the last
// Key::Paste read (empty once taken): each travels with its key through the keys read ahead.
MouseEvent LastMouseEvent();
std::string TakePastedText();

// The next key when one is waiting, else none; never blocks and never discards: for work that
// looks for a key while it runs (ESC between printed pages).
std::optional<KeyCode> GetPressedKey();

// Reads and discards keys while one is waiting, the keyboard's buffer included; returns at
// once when none is.
void FlushKeys();

// Milliseconds the program has worked since it last read a key (before the first key: since
// StartWorkTiming, or the first look at the clock).
int64_t BusyMilliseconds();

// Starts timing the work before the first key: called when a console context is made (its
// keyboard's buffer empty).
void StartWorkTiming();

// The keyboard-and-utilities start-up: installs the quiet allocation-failure handler and the
// end-of-program hook that prints the fatal message. Runs once, before the terminal is opened.
void InitKeyboard();

}  // namespace quorex
