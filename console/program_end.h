// Ending the program, normally or with a fatal message, through a list of end-of-program
// hooks: the screen's hook restores the terminal, the fatal-message hook prints the message
// after it.
#pragma once

#include <string_view>

namespace quorex {

// An end-of-program hook. Hooks run once each, in the reverse order of installation, when
// the program ends: through EndProgram, Fatal, or a return from main.
using ProgramEndHook = void (*)();

// Adds a hook to the end-of-program list. A hook already in the list moves to the newest
// place (it runs once, first).
void AtProgramEnd(ProgramEndHook hook);

// Runs the hooks installed so far, newest first, and empties the list. Safe to call more
// than once; later calls run only hooks added since.
void RunProgramEndHooks();

// Runs the end-of-program hooks and ends the program with the given exit code.
[[noreturn]] void EndProgram(int exitCode);

// Stores the message (cut to 80 characters) as the fatal message and ends the program with
// exit code 1. The hooks restore the terminal first; then the message is printed to standard
// error, followed by "." and a line end.
[[noreturn]] void Fatal(std::string_view message);

// The hook that prints the fatal message, if there is one, to standard error. Installed
// first at start-up (InitKeyboard) so that it runs last; Fatal installs it itself when the
// start-up has not.
void PrintFatalMessage();

}  // namespace quorex
