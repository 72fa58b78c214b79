// The end-of-program hooks are kept newest last; RunProgramEndHooks takes them off the end
// one by one, so a hook that ends the program again (Fatal inside a hook) does not run any
// hook twice.
#include "console/program_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text_conv.h"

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

void RunHooksAtExit() { RunProgramEndHooks(); }

}  // namespace

void PrintFatalMessage() {
  const std::string& message = End().fatalMessage;
  if (message.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s.\n", message.c_str());
  std::fflush(stderr);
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
