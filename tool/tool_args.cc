/*
 * Turns the words after the program name into a ToolArgs, or into an error text, without opening a
 * file. One table ties each subcommand to its typed name and its help, and both the parser and the
 * lookup functions read it. The parser takes the first word as the subcommand, or as a plain
 * --help or --version, and then walks the rest once from left to right, accepting an option only
 * where the subcommand has it. Missing operands and options that exclude each other are checked
 * after that walk, because operands and options may come in either order.
 */
#include "tool/tool_args.h"

#include <array>

namespace quorex {
namespace {

// The views point at string literals, which live as long as the program, so the lookup functions
// can hand them out without copying.
struct SubcommandEntry {
  Subcommand subcommand;
  std::string_view name;
  std::string_view help;
};

// The subcommands with their help texts, in the order the general help lists them.
constexpr std::array<SubcommandEntry, 5> subcommands = {{
    {Subcommand::Info, "info",
     "Usage: quorex-tool info FILE [--sheet N]\n"
     "Describes a sheet file without computing it: the last used cell, the entry counts of\n"
     "the header, the cells by kind, the column widths and format ranges, and whether the\n"
     "file is damaged (what the reader stopped at). A damaged file is described, not\n"
     "refused. Another format (CSV, TSV, xlsx, ods) is described as it loads: its format,\n"
     "a workbook's sheets, the cells read and what could not be carried over.\n"
     "FILE may be - for standard input.\n"},
    {Subcommand::Csv, "csv",
     "Usage: quorex-tool csv FILE [-o OUT] [--formulas] [--sheet N]\n"
     "Loads and recalculates the sheet (a sheet file, CSV, TSV, xlsx or ods; --sheet N\n"
     "takes a workbook's Nth sheet, the first without it) and writes its used area as CSV (RFC 4180, UTF-8,\n"
     "CR LF line ends) to OUT, or to standard output without -o or with -o -.\n"
     "  numbers        the shortest text that reads back to the same value\n"
     "  labels         their text; error values ERROR; repeat and empty cells empty\n"
     "  --formulas     write what re-creates each cell instead: a formula as = and its\n"
     "                 text, a repeat cell as \\ and its character, a label that would read\n"
     "                 back as something else with a leading '\n"
     "FILE may be - for standard input. A damaged sheet file is refused.\n"},
    {Subcommand::Import, "import",
     "Usage: quorex-tool import CSV -o FILE\n"
     "Reads UTF-8 CSV into a new sheet file, field k of row r into column k, row r:\n"
     "  12, -0.5, 1.5E3   a number (the formula notation, never a decimal comma)\n"
     "  =A1*2             a formula (=2*3 gives the number 6)\n"
     "  'text             a label of the text after the '\n"
     "  \\-                a repeat cell of the character\n"
     "  anything else     a label, as it stands\n"
     "Labels are converted to code page 437; a character without a code page 437 form\n"
     "becomes ? (counted in a warning). Rows and columns past 65535 are refused. FILE is\n"
     "replaced only once the new one is complete. CSV may be - for standard input, FILE -\n"
     "for standard output.\n"},
    {Subcommand::Print, "print",
     "Usage: quorex-tool print FILE [--compressed] [--borders] [-o OUT | --printer]\n"
     "       [--sheet N]\n"
     "Prints the sheet as the program's Print command does: pages of 64 rows (63 with\n"
     "borders) and 80 characters, CR LF line ends, a form feed after every page.\n"
     "  --compressed   132 characters a line, the character 15 first\n"
     "  --borders      column letters and row numbers\n"
     "  -o OUT         to the file or device OUT (- for standard output, the default)\n"
     "  --printer      to the system's print spooler (lp, else lpr)\n"
     "FILE may be - for standard input. A damaged sheet file is refused.\n"},
    {Subcommand::Convert, "convert",
     "Usage: quorex-tool convert IN OUT [--sheet N]\n"
     "Loads IN in any format the program reads (a sheet file, CSV, TSV or another\n"
     "delimiter, xlsx, ods: told by the content) and writes it to OUT in the format its\n"
     "extension names: .csv, .tsv, .xlsx, .ods, anything else the sheet file format.\n"
     "  --sheet N      a workbook's Nth sheet (the first without it)\n"
     "CSV and TSV keep values only. What IN held that OUT cannot (formulas without a\n"
     "counterpart, a workbook's other sheets) is told on standard error. A damaged IN is\n"
     "refused. IN may be - for standard input, OUT - for standard output (the sheet\n"
     "file format). OUT is replaced only once the new one is complete.\n"},
}};

// HelpText falls back to this text for a value without a row in the table. The table's texts, this
// one and the parser's conditions are separate, so a new option has to be added to each of them.
constexpr std::string_view generalHelp =
    "Usage: quorex-tool SUBCOMMAND [ARGUMENTS]\n"
    "Works with Tessarine Calc sheet files from scripts.\n"
    "\n"
    "  info FILE                               describe a sheet file\n"
    "  csv FILE [-o OUT] [--formulas]          write the sheet as CSV\n"
    "  import CSV -o FILE                      make a sheet file from CSV\n"
    "  print FILE [--compressed] [--borders] [-o OUT | --printer]\n"
    "                                          print the sheet as the program does\n"
    "  convert IN OUT [--sheet N]              convert between sheet files, CSV, TSV,\n"
    "                                          xlsx and ods (by OUT's extension)\n"
    "\n"
    "  -        standard input or output in place of a file name\n"
    "  quorex-tool SUBCOMMAND --help           help on one subcommand\n"
    "  quorex-tool --version                   the version\n"
    "\n"
    "Exit codes: 0 done, 1 bad input (the message names the file), 2 wrong usage.\n";

// The match is exact and case matters. The pointer leads into the constant table and stays valid;
// null means there is no such name.
const SubcommandEntry* FindSubcommand(std::string_view name) {
  for (const SubcommandEntry& entry : subcommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The arguments parsed so far travel with the error, so that RunToolCommandLine can see which
// subcommand was recognised and point to its help. The error must not be empty, since ok() tests
// just that.
ParsedArgs Fail(ToolArgs args, std::string error) { return {std::move(args), std::move(error)}; }

}  // namespace

// Subcommand::None has no row and gives an empty name, so callers check for it first.
std::string_view SubcommandName(Subcommand subcommand) {
  for (const SubcommandEntry& entry : subcommands) {
    if (entry.subcommand == subcommand) return entry.name;
  }
  return "";
}

std::string_view HelpText(Subcommand subcommand) {
  for (const SubcommandEntry& entry : subcommands) {
    if (entry.subcommand == subcommand) return entry.help;
  }
  return generalHelp;
}

std::string_view VersionText() { return "quorex-tool (Tessarine Calc) 1.0\n"; }

// Input and output are copied into strings, so the result does not depend on the span. For "print
// -o out.prn budget.qxs --borders", index 1 is -o and takes index 2 as its value, index 3 becomes
// the input and index 4 sets borders.
ParsedArgs ParseToolArgs(std::span<const std::string_view> arguments) {
  ToolArgs args;
  if (arguments.empty()) return Fail(args, "no subcommand given");
  const std::string_view first = arguments[0];
  // As the first word, --help and --version end the parse at once, and whatever follows them is
  // not looked at. After a subcommand, --version is an unknown option.
  if (first == "--help" || first == "-h") {
    args.help = true;
    return {args, ""};
  }
  if (first == "--version") {
    args.version = true;
    return {args, ""};
  }
  const SubcommandEntry* entry = FindSubcommand(first);
  if (entry == nullptr) return Fail(args, "unknown subcommand '" + std::string(first) + "'");
  args.subcommand = entry->subcommand;

  // Kept apart from args.input, because an operand can be given and still be empty: "" is then
  // told as an empty file name and not as a missing one.
  bool hasInput = false;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    // A lone - has size 1 and so counts as an operand, which is how standard input gets through.
    // After --, a name such as -x.csv is an operand too.
    const bool isOption = !optionsEnded && a.size() > 1 && a[0] == '-';
    if (!isOption) {
      // The second operand of convert is its output. A third one finds hasOutput set and falls
      // through to the error below.
      if (hasInput && args.subcommand == Subcommand::Convert && !args.hasOutput) {
        args.output = a;
        args.hasOutput = true;
        continue;
      }
      if (hasInput) return Fail(args, "more than one file given ('" + std::string(a) + "')");
      args.input = a;
      hasInput = true;
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      // The walk goes on after --help, so a wrong option behind it is still an error, while the
      // checks for missing operands are skipped.
      args.help = true;
    } else if (a == "--sheet" && args.subcommand != Subcommand::Import) {
      if (i + 1 >= arguments.size()) return Fail(args, "--sheet needs a number");
      // Advancing i here consumes the number, so that the loop does not take it for an operand.
      const std::string_view n = arguments[++i];
      int sheet = 0;
      for (const char c : n) {
        // The bound is tested before the multiplication: sheet is at most 100000 when a digit is
        // added, giving at most 1000009, which fits an int. A further digit is then refused. A
        // sign is refused as well, being no digit.
        if (c < '0' || c > '9' || sheet > 100000) return Fail(args, "--sheet needs a number");
        sheet = sheet * 10 + (c - '0');
      }
      // An empty value skips the loop and leaves sheet at 0, the same as "0" or "00". Zero must
      // not get through, because ToolArgs uses it for "not given".
      if (n.empty() || sheet == 0) return Fail(args, "--sheet needs a number from 1");
      args.sheet = sheet;
    } else if (a == "-o" && args.subcommand != Subcommand::Info &&
               args.subcommand != Subcommand::Convert) {
      if (i + 1 >= arguments.size()) return Fail(args, "-o needs a file name");
      // A second -o is refused, whereas a repeated --sheet simply replaces the first.
      if (args.hasOutput) return Fail(args, "-o given twice");
      // The next word is taken even when it starts with a dash, which "-o -" for standard output
      // relies on.
      args.output = arguments[++i];
      args.hasOutput = true;
      if (args.output.empty()) return Fail(args, "-o needs a file name");
    } else if (a == "--formulas" && args.subcommand == Subcommand::Csv) {
      args.formulas = true;
    } else if (a == "--compressed" && args.subcommand == Subcommand::Print) {
      args.compressed = true;
    } else if (a == "--borders" && args.subcommand == Subcommand::Print) {
      args.borders = true;
    } else if (a == "--printer" && args.subcommand == Subcommand::Print) {
      args.printer = true;
    } else {
      // An option of another subcommand ends here too, such as --borders with csv, because the
      // conditions above test the subcommand along with the name.
      return Fail(args, "unknown option '" + std::string(a) + "' for " + std::string(entry->name));
    }
  }
  // Must come before the checks below, so that "import --help" works without a file.
  if (args.help) return {args, ""};
  if (!hasInput) return Fail(args, std::string(entry->name) + " needs a file");
  if (args.input.empty()) return Fail(args, "an empty file name");
  if (args.subcommand == Subcommand::Import && !args.hasOutput) {
    return Fail(args, "import needs -o FILE");
  }
  if (args.subcommand == Subcommand::Convert && !args.hasOutput) {
    return Fail(args, "convert needs IN and OUT");
  }
  // Tested after the walk, so the order of the two options does not matter.
  if (args.printer && args.hasOutput) return Fail(args, "-o and --printer exclude each other");
  return {args, ""};
}

}  // namespace quorex
