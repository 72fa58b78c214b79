// The end-of-program hooks are kept newest last; RunProgramEndHooks takes them off the end
// one by one, so a hook that ends the program again (Fatal inside a hook) does not run any
// hook twice.
#include "console/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorex {

namespace {

struct ProgramEnd {
  std::vector<ProgramEndHook> hooks;
  std::string fatalMessage;
  bool atexitInstalled = false;
};

ProgramEnd& End() {
  static ProgramEnd end;
  return end;
}

// Prints the fatal message after the screen hook has restored the terminal.
void PrintFatalMessage() {
  const std::string& message = End().fatalMessage;
  if (message.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s.\n", message.c_str());
  std::fflush(stderr);
}

void RunHooksAtExit() { RunProgramEndHooks(); }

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

void AtProgramEnd(ProgramEndHook hook) {
  ProgramEnd& end = End();
  if (hook == nullptr) return;
  end.hooks.erase(std::remove(end.hooks.begin(), end.hooks.end(), hook), end.hooks.end());
  end.hooks.push_back(hook);
  if (!end.atexitInstalled) {
    end.atexitInstalled = true;
    std::atexit(RunHooksAtExit);
  }
}

void RunProgramEndHooks() {
  std::vector<ProgramEndHook>& hooks = End().hooks;
  while (!hooks.empty()) {
    ProgramEndHook hook = hooks.back();
    hooks.pop_back();
    hook();
  }
}

void EndProgram(int exitCode) {
  RunProgramEndHooks();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void Fatal(std::string_view message) {
  ProgramEnd& end = End();
  end.fatalMessage = CutText(message, 80);
  // Without the keyboard start-up the printing hook is missing; it goes first in the list so
  // that it runs last, after the terminal is restored.
  if (std::find(end.hooks.begin(), end.hooks.end(), PrintFatalMessage) == end.hooks.end()) {
    end.hooks.insert(end.hooks.begin(), PrintFatalMessage);
  }
  EndProgram(1);
}

}  // namespace quorex
