#include "console/console_context.h"

#include <cassert>

#include "console/program_end.h"
#include "console/terminal.h"

namespace quorex {

namespace {

// The installed context: the innermost one alive, or none.
ConsoleContext* installed = nullptr;

// The end-of-program hook: whatever context is installed when the program ends restores its
// terminal.
void RestoreInstalledConsole() {
  if (installed != nullptr) installed->screen().Done();
}

}  // namespace

ConsoleContext::ConsoleContext(Terminal& terminal, const ConsoleOptions& options)
    : terminal_(terminal),
      clock_(options.clock != nullptr ? *options.clock : SteadyClock()),
      previous_(installed) {
  if (options.allocFailHandler) previousHandler_ = SetAllocFailHandler(*options.allocFailHandler);
  installed = this;
  screen_.Init(terminal);
  StartWorkTiming();
  AtProgramEnd(RestoreInstalledConsole);
}

ConsoleContext::~ConsoleContext() {
  // Contexts end in the reverse order of their making.
  assert(installed == this);
  installed = previous_;
  if (previousHandler_) SetAllocFailHandler(*previousHandler_);
}

ConsoleContext* CurrentConsole() { return installed; }

}  // namespace quorex
