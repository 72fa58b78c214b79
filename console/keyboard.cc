#include "console/keyboard.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "base/memory.h"
#include "console/console_context.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_gone.h"

namespace quorex {

namespace {

constexpr std::size_t BufferedKeys = KeyboardState::BufferedKeys;

// The keyboard's state of the installed console context; the program ends when there is none
// (nothing to read keys from).
KeyboardState& Board() {
  ConsoleContext* console = CurrentConsole();
  if (console == nullptr) Fatal("No terminal to read keys from");
  return console->keyboard();
}

int64_t Now() { return CurrentConsole()->clock().Milliseconds(); }

Terminal& TheTerminal() {
  Terminal* terminal = ActiveTerminal();
  if (terminal == nullptr) Fatal("No terminal to read keys from");
  return *terminal;
}

// Reads one key from the terminal without presenting; follows size changes until a key
// arrives. Without a terminal there is no key to be had: the program ends.
KeyCode ReadFromTerminal() {
  for (;;) {
    // Once the terminal is gone every read is ESC: whatever waits ends as if cancelled.
    if (TerminalGone()) return Key::Esc;
    if (std::optional<KeyCode> key = TheTerminal().ReadKey()) return *key;
    if (TerminalGone()) return Key::Esc;
    HandleTerminalResize();
    PresentScreen();
  }
}

// After a key was read: the keys waiting now were typed before the work that follows; they
// move into the buffer, and the work starts now.
void NoteKeyRead() {
  KeyboardState& board = Board();
  Terminal& terminal = TheTerminal();
  while (board.count < BufferedKeys && !TerminalGone() && terminal.KeyWaiting()) {
    const KeyCode key = ReadFromTerminal();
    const std::size_t slot = (board.first + board.count) % BufferedKeys;
    board.keys[slot] = key;
    if (key == Key::Mouse) board.mice[slot] = terminal.LastMouse();
    if (key == Key::Paste) board.pastes.push_back(terminal.TakePaste());
    ++board.count;
  }
  board.busySince = Now();
}

// The next key: from the buffer, else from the terminal (waiting for it).
KeyCode ReadOneKey() {
  KeyboardState& board = Board();
  KeyCode key;
  if (board.count > 0) {
    key = board.keys[board.first];
    if (key == Key::Mouse) board.mouse = board.mice[board.first];
    if (key == Key::Paste && !board.pastes.empty()) {
      board.paste = std::move(board.pastes.front());
      board.pastes.pop_front();
    }
    board.first = (board.first + 1) % BufferedKeys;
    --board.count;
  } else {
    key = ReadFromTerminal();
    if (key == Key::Mouse) board.mouse = TheTerminal().LastMouse();
    if (key == Key::Paste) board.paste = TheTerminal().TakePaste();
  }
  NoteKeyRead();
  return key;
}

// Discards what is waiting in the terminal (not the buffer).
void DiscardWaitingKeys() {
  Terminal& terminal = TheTerminal();
  while (!TerminalGone() && terminal.KeyWaiting()) ReadFromTerminal();
}

}  // namespace

KeyCode GetKey() {
  if (TerminalGone()) return Key::Esc;
  if (BusyMilliseconds() >= LongCommandMs) DiscardWaitingKeys();
  PresentScreen();
  return ReadOneKey();
}

KeyCode GetKeyUpper() {
  KeyCode key = GetKey();
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  return key;
}

uint8_t WaitForKeyIn(std::string_view set) {
  for (;;) {
    KeyCode key = GetKeyUpper();
    if (key == Key::Esc) return 27;
    const char low = static_cast<char>(key & 0xFF);
    if (set.find(low) != std::string_view::npos) return static_cast<uint8_t>(low);
  }
}

bool KeyPressed() {
  // A gone terminal has its ESC waiting: a long command that looks for one stops.
  if (TerminalGone()) return true;
  ConsoleContext* console = CurrentConsole();
  return console != nullptr && (console->keyboard().count > 0 || console->terminal().KeyWaiting());
}

MouseEvent LastMouseEvent() {
  ConsoleContext* console = CurrentConsole();
  return console != nullptr ? console->keyboard().mouse : MouseEvent{};
}

std::string TakePastedText() {
  ConsoleContext* console = CurrentConsole();
  return console != nullptr ? std::move(console->keyboard().paste) : std::string();
}

std::optional<KeyCode> GetPressedKey() {
  if (!KeyPressed()) return std::nullopt;
  if (TerminalGone()) return Key::Esc;
  return ReadOneKey();
}

void FlushKeys() {
  if (CurrentConsole() == nullptr) return;
  Board().count = 0;
  Board().pastes.clear();
  if (ActiveTerminal() != nullptr) DiscardWaitingKeys();
}

int64_t BusyMilliseconds() {
  if (CurrentConsole() == nullptr) return 0;
  KeyboardState& board = Board();
  const int64_t now = Now();
  if (!board.busySince) board.busySince = now;
  return now - *board.busySince;
}

void InitKeyboard() {
  SetAllocFailHandler(nullptr);
  AtProgramEnd(PrintFatalMessage);
}

void StartWorkTiming() {
  KeyboardState& board = Board();
  board.count = 0;
  board.busySince.reset();
  BusyMilliseconds();
}

}  // namespace quorex
