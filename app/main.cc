// Program entry. The subsystems start in order, each relying on the ones before it: the
// keyboard and utilities (the quiet allocation-failure handler and the hook that prints a
// fatal message), the terminal backend (curses on standard input and output), the console
// context (console/console_context.h: the backend, the system's steady clock, the screen state
// filled from the backend, the keyboard's buffer, the application's allocation-failure
// handler, and the hook that restores the terminal), then the application's own handlers. The
// cell model needs no start-up of its own: its shared empty cell is a program-wide constant.
// End-of-program hooks run in the reverse order of installation, so the terminal is restored
// before a fatal message is printed.
//
// The command line is read first: --help and --version print and end without a terminal, a
// wrong command line ends with its usage on standard error and exit code 2. Data piped into
// the program (a name "-", or standard input that is no terminal when no name is given) are
// read whole before the terminal is opened; the backend then reads the keys from the
// terminal itself.
//
// main is the one place that knows which backend the program uses; everything below sees the
// Terminal interface only. The backend, the console context and the application live in
// main's frame and are handed down (the context is installed for the console's drawing and
// key reading, the application goes to its hooks and to every command): the program ends
// through EndProgram or Fatal, which run the hooks (the console's restores the backend) and
// leave without returning here.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/rescue.h"
#include "base/clock.h"
#include "base/rescue_reserve.h"
#include "console/console_context.h"
#include "console/curses_terminal.h"
#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_gone.h"
#include "console/virtual_screen.h"

namespace {

// Reads standard input to its end into bytes. False when a read failed.
bool ReadStandardInput(std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorex;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case CommandLineAction::Help:
      std::fputs(UsageText().data(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::Version:
      std::fputs(ProgramVersionText().data(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::Usage:
      std::fprintf(stderr, "quorex: %s\n", line.error.c_str());
      std::fputs(UsageText().data(), stderr);
      return 2;
    case CommandLineAction::Run:
      break;
  }
  if (line.names.empty() && isatty(STDIN_FILENO) == 0) {
    line.names.emplace_back(StandardInputName);
  }
  std::string input;
  const bool piped = line.readsStandardInput();
  if (piped && !ReadStandardInput(input)) {
    std::perror("quorex: standard input");
    return 1;
  }

  InitKeyboard();
  const std::unique_ptr<Terminal> terminal = OpenCursesTerminal();
  if (terminal == nullptr) Fatal("Cannot open the terminal");
  ConsoleContext console(
      *terminal, ConsoleOptions{.clock = &SteadyClock(), .allocFailHandler = HeapErrorHook});
  Application app;
  InstallApplicationHooks(app);
  // Room kept for the rescue files, and a fatal end that writes them first.
  TakeRescueReserve();
  InstallRescueOnTerminate(app);

  SetCursorShape(HiddenCursor);
  app.Init(line.names, piped ? &input : nullptr);
  // A shutdown cancelled inside a save question goes back to the main loop.
  do {
    app.Run();
  } while (!TerminalGone() && !app.Done());
  // The terminal went away (also during the shutdown's save questions): the changed sheets
  // go to rescue files.
  if (TerminalGone()) EndWithoutTerminal(app);
  EndProgram(0);
}
