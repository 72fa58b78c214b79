/*
 * Finds the active terminal by way of the installed console context.
 */
#include "console/terminal.h"

#include "console/console_context.h"

namespace quorex {

Terminal* ActiveTerminal() {
  ConsoleContext* console = CurrentConsole();
  return console != nullptr ? &console->terminal() : nullptr;
}

}  // namespace quorex
