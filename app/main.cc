// Program entry. The subsystems start in order, each relying on the ones before it: the
// keyboard and utilities (the quiet allocation-failure handler and the hook that prints a
// fatal message), the terminal backend (curses on standard input and output), the screen
// (handed the backend; screenInfo and colourSet filled, the hook that restores the terminal),
// then the application's own handlers. The cell model needs no start-up of its own: its shared
// empty cell is a program-wide constant. End-of-program hooks run in the reverse order of
// installation, so the terminal is restored before a fatal message is printed.
//
// main is the one place that knows which backend the program uses; everything below sees the
// Terminal interface only. The backend lives in main's frame: the program ends through
// EndProgram or Fatal, which run the hooks (the screen's restores the backend) and leave
// without returning here.
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/rescue.h"
#include "console/curses_terminal.h"
#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_gone.h"
#include "console/virtual_screen.h"

int main(int argc, char** argv) {
  using namespace quorex;
  InitKeyboard();
  const std::unique_ptr<Terminal> terminal = OpenCursesTerminal();
  if (terminal == nullptr) Fatal("Cannot open the terminal");
  screenInfo.Init(*terminal);
  InstallApplicationHooks();

  SetCursorShape(HiddenCursor);
  const std::vector<std::string> names(argv + 1, argv + argc);
  application.Init(names);
  // A shutdown cancelled inside a save question goes back to the main loop.
  do {
    application.Run();
  } while (!TerminalGone() && !application.Done());
  // The terminal went away (also during the shutdown's save questions): the changed sheets
  // go to rescue files.
  if (TerminalGone()) EndWithoutTerminal();
  EndProgram(0);
}
