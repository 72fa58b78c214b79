// The program's command line: the names of the sheets to open (at most five are used), "-"
// for the data on standard input, and the options --help and --version. Parsing reads the
// arguments only; nothing is opened, so --help and --version work without a terminal.
//
//   quorex [--] [FILE | -]...
//   quorex --help | --version
//
// "--" ends the options: every later argument is a name, so a file named "--help" opens as
// `quorex -- --help`. Any other argument that starts with "-" (but "-" itself) before "--" is
// an unknown option.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorex {

// What the command line asks for.
enum class CommandLineAction : uint8_t {
  Run,      // start with the named sheets
  Help,     // print the usage to standard output, exit 0
  Version,  // print the version to standard output, exit 0
  Usage,    // a wrong command line: usage to standard error, exit 2
};

// The name on the command line that stands for standard input.
inline constexpr std::string_view StandardInputName = "-";

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  std::vector<std::string> names;  // the operands in order, "-" kept as it is
  std::string error;               // for Usage: what is wrong ("unknown option --x")

  // Some operand (or, from the caller, a piped standard input) names standard input.
  bool readsStandardInput() const;
};

// Parses the arguments after the program's name. The first --help or --version wins over
// the rest, except after "--".
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The text --help prints (also after the message of a wrong command line).
std::string_view UsageText();
// The text --version prints.
std::string_view ProgramVersionText();

}  // namespace quorex
