// The command line of quorex-tool: a subcommand, its operands and options, or --help and
// --version. Parsing reads the arguments only; nothing is opened.
//
//   quorex-tool info FILE
//   quorex-tool csv FILE [-o OUT] [--formulas]
//   quorex-tool import CSV -o FILE
//   quorex-tool print FILE [--compressed] [--borders] [-o OUT | --printer]
//   quorex-tool convert IN OUT [--sheet N]
//   quorex-tool --help | --version | SUBCOMMAND --help
//
// "-" names standard input (FILE, CSV) or standard output (OUT, and import's FILE). Options
// may come before or after the operand; "--" ends the options.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorex {

// What the program ends with.
enum class ExitCode : uint8_t {
  Done = 0,      // the job was done
  BadInput = 1,  // a file was missing, unreadable, damaged or malformed, or could not be written
  Usage = 2,     // the command line was wrong
};

enum class Subcommand : uint8_t { None, Info, Csv, Import, Print, Convert };

struct ToolArgs {
  Subcommand subcommand = Subcommand::None;
  bool help = false;     // --help: of the subcommand, or the general one without
  bool version = false;  // --version
  std::string input;     // the operand
  std::string output;    // -o
  bool hasOutput = false;
  bool formulas = false;    // csv --formulas
  bool compressed = false;  // print --compressed
  bool borders = false;     // print --borders
  bool printer = false;     // print --printer
  int sheet = 0;            // --sheet N: the workbook's sheet N (from 1); 0 when not given
};

struct ParsedArgs {
  ToolArgs args;
  std::string error;  // not empty: what is wrong with the command line

  bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name.
ParsedArgs ParseToolArgs(std::span<const std::string_view> arguments);

// The subcommand's name as typed ("info", ...).
std::string_view SubcommandName(Subcommand subcommand);

// The help text: the general one for Subcommand::None, else the subcommand's.
std::string_view HelpText(Subcommand subcommand);

// The text --version prints.
std::string_view VersionText();

}  // namespace quorex
