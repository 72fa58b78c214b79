/*
 * Reads the program's arguments in one pass from left to right and gathers the result in a
 * CommandLine value. Help and version end the pass at once, while an unknown option is only noted,
 * so that a later --help still counts. The two text functions return literals for the caller to
 * print; nothing is printed here.
 */
#include "app/command_line.h"

#include <algorithm>

namespace quorex {

// A "-" given after "--" counts too, as names keeps no trace of which side it stood on.
bool CommandLine::readsStandardInput() const {
  return std::find(names.begin(), names.end(), StandardInputName) != names.end();
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  bool options = true;
  for (const std::string_view argument : arguments) {
    // Only the first "--" is dropped; a later one is a name.
    if (options && argument == "--") {
      options = false;
      continue;
    }
    // The size test lets "-" and an empty argument through as names, and guards argument[0].
    if (options && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--help" || argument == "-h") return {CommandLineAction::Help, {}, ""};
      if (argument == "--version") return {CommandLineAction::Version, {}, ""};
      // The first unknown option keeps the message: "-x -y" reports -x.
      if (line.action != CommandLineAction::Usage) {
        line.action = CommandLineAction::Usage;
        line.error = "unknown option " + std::string(argument);
      }
      continue;
    }
    line.names.emplace_back(argument);
  }
  if (line.action == CommandLineAction::Usage) line.names.clear();
  return line;
}

std::string_view UsageText() {
  return "Usage: quorex [--] [FILE | -]...\n"
         "       COMMAND | quorex\n"
         "       quorex < FILE\n"
         "Tessarine Calc, a full-screen spreadsheet for the terminal. Opens up to five\n"
         "sheets, each in a window of its own; without a FILE, one empty sheet.\n"
         "\n"
         "  FILE       a sheet file, CSV or TSV text, xlsx or ods (told by the content)\n"
         "  -          the data on standard input (also when standard input is a pipe or\n"
         "             a file and no FILE is given); the keys then come from the terminal,\n"
         "             and the sheet has no name until it is saved\n"
         "  --         ends the options: every later argument is a FILE\n"
         "  --help     shows this help and ends\n"
         "  --version  shows the version and ends\n"
         "\n"
         "Inside the program F1 shows the help, F10 the menu, Alt-X ends it.\n"
         "Exit codes: 0 a normal end, 1 no terminal or no memory, 2 a wrong command line.\n";
}

std::string_view ProgramVersionText() { return "quorex (Tessarine Calc) 2.0\n"; }

}  // namespace quorex
