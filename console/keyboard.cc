#include "console/keyboard.h"

#include "base/memory.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorex {

namespace {

// Reads one key without presenting; follows size changes until a key arrives. Without a
// terminal there is no key to be had: the program ends.
KeyCode ReadOneKey() {
  for (;;) {
    Terminal* terminal = ActiveTerminal();
    if (terminal == nullptr) Fatal("No terminal to read keys from");
    if (std::optional<KeyCode> key = terminal->ReadKey()) return *key;
    HandleTerminalResize();
    PresentScreen();
  }
}

}  // namespace

KeyCode GetKey() {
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
  Terminal* terminal = ActiveTerminal();
  return terminal != nullptr && terminal->KeyWaiting();
}

void FlushKeys() {
  while (KeyPressed()) ReadOneKey();
}

void InitKeyboard() {
  SetAllocFailHandler(nullptr);
  AtProgramEnd(PrintFatalMessage);
}

}  // namespace quorex
