/*
 * Carries out a parsed command line and gives the exit code. RunToolCommandLine parses and hands
 * over to RunTool, which answers version and help at once, registers the cell kinds and calls the
 * function of the subcommand. The csv, print and convert jobs load a sheet, tell what the load
 * lost and then write; import builds a new sheet from CSV, and info describes its input even when
 * a load would refuse it as damaged. Messages go to standard error, which keeps them out of a
 * result piped from standard output.
 */
#include "tool/tool_commands.h"

#include <cstdio>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "base/safe_file.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/object_stream.h"
#include "io/csv_import.h"
#include "io/native_file.h"
#include "io/print.h"
#include "io/print_output.h"
#include "io/sheet_csv.h"
#include "io/sheet_formats.h"
#include "sheet/spreadsheet.h"
#include "tool/progress.h"
#include "tool/sheet_info.h"
#include "tool/tool_io.h"

namespace quorex {
namespace {

// The message with its control characters (those of a file name: ESC, CR, BEL ...) written as
// \xNN, so that a name can never drive the terminal the message goes to; the line breaks
// between the message's own lines stay.
std::string Visible(std::string_view message) {
  std::string out;
  for (const char c : message) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
    // below 0x20. The cast keeps the letters of a UTF-8 name as they are.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
      constexpr char Hex[] = "0123456789abcdef";
      out += "\\x";
      // The high half comes first: ESC is 0x1B, so 1 and then 11 pick '1' and 'b', giving \x1b.
      out += Hex[byte >> 4];
      out += Hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// A Progress object may still be alive here, as when a write fails in RunCsv, so the display is
// wiped before the message is printed.
void Complain(const std::string& message) {
  WipeProgress();
  std::fprintf(stderr, "quorex-tool: %s\n", Visible(message).c_str());
}

// Gives BadInput so that a caller can report and leave in one return statement. Failed writes and
// exhausted memory end with this code too, not just bad input files.
ExitCode Fail(const std::string& message) {
  Complain(message);
  return ExitCode::BadInput;
}

bool WriteStdout(std::string_view text) {
  // stdio buffers, so a full disk or a closed pipe may show only at the flush. Success needs both
  // the full count and a clean flush.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

// Opens the output, has `write` write it (false when a write failed) and finishes it; a
// failure is shown and leaves a file as it was.
ExitCode WriteOutput(std::string_view name, const std::function<bool(SafeFile&)>& write) {
  SafeFile file;
  std::string error;
  if (!OpenOutput(name, file, error)) return Fail(error);
  if (!write(file)) {
    // A write that failed without a failure of the file ran out of memory before it.
    const FileResult failure = file.failure();
    return Fail(failure.ok() ? OutputName(name) + ": out of memory" : WriteError(name, failure));
  }
  // Finishing can fail even though each write went through, so this result decides the exit code.
  // The returns above leave without a commit.
  const FileResult committed = file.Commit();
  if (!committed.ok()) return Fail(WriteError(name, committed));
  return ExitCode::Done;
}

// Leaves the sheet to the end of the process, which main.cc ends without destructors: taking
// a large sheet apart cell by cell would cost more than writing it out.
void KeepUntilExit(Owned<Spreadsheet> sheet) { static_cast<void>(sheet.release()); }

// The workbook sheet --sheet names (from 0), the first without it.
int SheetIndexOf(const ToolArgs& args) { return args.sheet > 0 ? args.sheet - 1 : 0; }

// Tells on standard error what a read could not carry over, and which of a workbook's sheets
// it read.
void TellLoss(const std::string& file, const FileLoad& load) {
  // A loss is a warning: it does not change the exit code, and the caller goes on with what was
  // read.
  if (!load.lost.empty()) Complain(file + ": " + load.lost);
}

// The description of a file in another format than the sheet file's: the format, a
// workbook's sheets, the cells as loaded and what could not be carried over.
ExitCode DescribeOtherFormat(const std::string& file, Owned<Spreadsheet> sheet,
                             const FileLoad& load) {
  std::string text = "File: " + file + "\nFormat: " + std::string(FormatName(load.format)) + "\n";
  // A format without sheet names skips both lines. With sheets A and B the first reads "Sheets: 2
  // (A, B)".
  if (!load.sheetNames.empty()) {
    text += "Sheets: " + std::to_string(load.sheetNames.size());
    for (std::size_t i = 0; i < load.sheetNames.size(); ++i) {
      text += (i == 0 ? " (" : ", ") + load.sheetNames[i];
    }
    // sheetIndex counts from 0 and is shown from 1, matching --sheet. It also indexes sheetNames,
    // so it must lie within that list.
    text += ")\nSheet read: " + std::to_string(load.sheetIndex + 1) + " " +
            load.sheetNames[static_cast<std::size_t>(load.sheetIndex)] + "\n";
  }
  // Indexed by the numeric value of the cell's kind, so each kind must stay below 5; a further
  // kind needs a larger array.
  uint32_t kinds[5] = {};
  sheet->cells().VisitCells([&](const Cell* cell) { ++kinds[static_cast<int>(cell->Kind())]; });
  text += "Last used cell: " + ColumnLetters(sheet->lastUsed.col) +
          std::to_string(sheet->lastUsed.row) + "\n";
  // The total comes from Count, while only three kinds are listed, so the figures in the brackets
  // need not add up to it.
  text += "Cells read: " + std::to_string(sheet->cells().Count()) + " (" +
          std::to_string(kinds[static_cast<int>(CellKind::Value)]) + " values, " +
          std::to_string(kinds[static_cast<int>(CellKind::Text)]) + " labels, " +
          std::to_string(kinds[static_cast<int>(CellKind::Formula)]) + " formulas)\n";
  text += "Not carried over: " + (load.lost.empty() ? std::string("nothing") : load.lost) + "\n";
  KeepUntilExit(std::move(sheet));
  if (!WriteStdout(text)) return Fail("standard output: write failed");
  return ExitCode::Done;
}

ExitCode RunInfo(const ToolArgs& args) {
  // Standard input can be read only once, so its bytes are kept: for the stream, and again for
  // ReadSheetBytes when the input is of another format. Declared before the stream, they also
  // outlive it.
  std::string bytes;
  std::string error;
  Owned<ObjectStream> stream;
  if (args.input == "-") {
    if (!ReadInput(args.input, bytes, error)) return Fail(error);
    stream = MakeOwned<ObjectStream>(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } else {
    // A named file is opened by the stream itself, so a failure to open shows up in its status,
    // checked below before anything is read.
    stream = MakeOwned<ObjectStream>(std::string_view(args.input));
  }
  if (stream == nullptr) return Fail(InputName(args.input) + ": out of memory");
  const std::string file = InputName(args.input);
  if (stream->status() == StreamStatus::OpenError) {
    return Fail(Problem(file, FileStatusMessage(FileStatus::CannotOpen), stream->errorInfo()));
  }
  // Reads through ReadSheetInfo and not LoadSheet, which refuses a damaged file; info has to
  // describe one and still end with Done.
  const SheetInfo info = ReadSheetInfo(*stream);
  if (!info.isSheet) {
    // Another format: described as it loads (standard input from the bytes read already).
    Owned<Spreadsheet> sheet = MakeOwned<Spreadsheet>();
    if (sheet == nullptr) return Fail(file + ": out of memory");
    ReadOptions options;
    // The sheet number matters only on this path. For a sheet file, --sheet is accepted but not
    // used.
    options.sheetIndex = SheetIndexOf(args);
    const FileLoad load = args.input == "-" ? ReadSheetBytes(*sheet, bytes, "-", options)
                                            : ReadSheetFile(*sheet, args.input, options);
    if (load.result.status != LoadStatus::Loaded) {
      return Fail(file + ": not a Quorex v2.0 spreadsheet file");
    }
    return DescribeOtherFormat(file, std::move(sheet), load);
  }
  if (!WriteStdout("File: " + file + "\n" + FormatSheetInfo(info))) {
    return Fail("standard output: write failed");
  }
  return ExitCode::Done;
}

ExitCode RunCsv(const ToolArgs& args) {
  std::string error;
  FileLoad load;
  // CSV holds values and formula texts, never the spans of long texts.
  Owned<Spreadsheet> sheet = LoadSheet(args.input, error, false, SheetIndexOf(args), &load);
  if (sheet == nullptr) return Fail(error);
  TellLoss(InputName(args.input), load);
  Progress progress("Writing CSV");
  // The conditional makes a temporary std::string, which lives to the end of this statement and so
  // outlasts the view that WriteOutput takes. Passing it on to something that keeps the view would
  // not work.
  const ExitCode code = WriteOutput(args.hasOutput ? args.output : "-", [&](SafeFile& file) {
    return WriteSheetCsv(*sheet, file, args.formulas ? CsvContents::Formulas : CsvContents::Values,
                         [&](uint32_t row, uint32_t rows) { progress.Update(row, rows); });
  });
  KeepUntilExit(std::move(sheet));
  return code;
}

ExitCode RunImport(const ToolArgs& args) {
  std::string csv;
  std::string error;
  if (!ReadInput(args.input, csv, error)) return Fail(error);
  Owned<Spreadsheet> sheet = MakeOwned<Spreadsheet>();
  // A sheet filled from nothing needs Init before ImportCsv; LoadSheet leaves that call out and
  // goes straight to a reader.
  if (sheet == nullptr || !sheet->Init()) return Fail("out of memory");
  ImportResult imported;
  {
    // The braces end the life of the progress object before the messages below; the result is
    // declared outside them to survive.
    Progress progress("Importing CSV");
    imported = ImportCsv(
        csv, *sheet, [&](std::size_t done, std::size_t total) { progress.Update(done, total); });
  }
  // Returns before any output is opened, so a malformed CSV leaves an existing output file
  // untouched.
  if (!imported.ok()) return Fail(InputName(args.input) + ": " + ImportProblem(imported));
  // A warning only: the sheet is still written and the exit code stays Done.
  if (imported.unmapped > 0) {
    Complain(InputName(args.input) + ": warning: " + std::to_string(imported.unmapped) +
             " character(s) without a code page 437 form became ?");
  }
  // Standard output goes through WriteOutput, whereas a named file is saved by WriteNativeFile,
  // whose SaveResult needs its own messages.
  if (args.output == "-") {
    return WriteOutput(args.output,
                       [&](SafeFile& file) { return WriteNativeTo(*sheet, file).ok(); });
  }
  const SaveResult saved = WriteNativeFile(*sheet, args.output);
  if (saved.status == SaveStatus::NoMemory) return Fail(args.output + ": out of memory");
  if (!saved.ok()) return Fail(Problem(args.output, SaveStatusMessage(saved.status), saved.error));
  return ExitCode::Done;
}

ExitCode RunPrint(const ToolArgs& args) {
  std::string error;
  FileLoad load;
  // Unlike csv and convert, print asks for the spans, since a printed page shows long texts
  // running over into neighbouring cells.
  Owned<Spreadsheet> sheet = LoadSheet(args.input, error, true, SheetIndexOf(args), &load);
  if (sheet == nullptr) return Fail(error);
  TellLoss(InputName(args.input), load);
  const PrintOptions options{args.compressed, args.borders};
  Progress progress("Printing page");
  // Called with each page number. No page total is at hand, so 0 is passed for it, and returning
  // true lets the printing go on.
  const BeforePage beforePage = [&](uint32_t page) {
    progress.Update(page, 0);
    return true;
  };
  // The printer path has no SafeFile: PrintToOutput takes a destination name and gives a
  // PrintStatus, so WriteOutput and its messages do not apply.
  if (args.printer) {
    const PrintStatus status = PrintToOutput(*sheet, "PRN", options, beforePage);
    if (status == PrintStatus::Printed) return ExitCode::Done;
    return Fail("printer: " + std::string(PrintStatusMessage(status)));
  }
  const ExitCode code = WriteOutput(args.hasOutput ? args.output : "-", [&](SafeFile& file) {
    // Any outcome but Printed counts as a failed write; WriteOutput then asks the file whether it
    // was at fault, and otherwise reports memory.
    return PrintSheet(*sheet, file, options, beforePage) == PrintOutcome::Printed;
  });
  KeepUntilExit(std::move(sheet));
  return code;
}

ExitCode RunConvert(const ToolArgs& args) {
  std::string error;
  FileLoad load;
  Owned<Spreadsheet> sheet = LoadSheet(args.input, error, false, SheetIndexOf(args), &load);
  if (sheet == nullptr) return Fail(error);
  TellLoss(InputName(args.input), load);
  // The name - has no extension to choose by, so standard output gets the sheet file format.
  const FileFormat format = args.output == "-" ? FileFormat::Native : FormatForName(args.output);
  ExitCode code;
  if (args.output == "-") {
    code = WriteOutput(args.output, [&](SafeFile& file) {
      return WriteSheetTo(*sheet, file, format).ok();
    });
  } else {
    std::string lost;
    const SaveResult saved = WriteSheetFile(*sheet, args.output, format, WriteMode::Replace, &lost);
    // Told before the save result is looked at, so a loss is reported whether or not the save
    // succeeded. It does not affect the exit code.
    if (!lost.empty()) Complain(args.output + ": " + lost);
    code = ExitCode::Done;
    if (saved.status == SaveStatus::NoMemory) {
      code = Fail(args.output + ": out of memory");
    } else if (!saved.ok()) {
      code = Fail(Problem(args.output, SaveStatusMessage(saved.status), saved.error));
    }
  }
  KeepUntilExit(std::move(sheet));
  return code;
}

}  // namespace

ExitCode RunTool(const ToolArgs& args) {
  if (args.version) return WriteStdout(VersionText()) ? ExitCode::Done : ExitCode::BadInput;
  if (args.help)
    return WriteStdout(HelpText(args.subcommand)) ? ExitCode::Done : ExitCode::BadInput;
  // Has to run before a subcommand reads or creates cells.
  RegisterCellKinds();
  // Memory can run out in two ways: MakeOwned gives null, which the functions check themselves,
  // while strings and vectors throw. The handler covers the second, so both end as BadInput with a
  // message.
  try {
    switch (args.subcommand) {
      case Subcommand::Info:
        return RunInfo(args);
      case Subcommand::Csv:
        return RunCsv(args);
      case Subcommand::Import:
        return RunImport(args);
      case Subcommand::Print:
        return RunPrint(args);
      case Subcommand::Convert:
        return RunConvert(args);
      case Subcommand::None:
        break;
    }
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
  // Reached for Subcommand::None without help or version. ParseToolArgs never reports success for
  // that, so it takes a direct caller to get here.
  return ExitCode::Usage;
}

ExitCode RunToolCommandLine(int argc, const char* const* argv) {
  // The views point into argv, which outlives them; the parsed result holds its own copies of the
  // file names.
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const ParsedArgs parsed = ParseToolArgs(arguments);
  if (!parsed.ok()) {
    std::string hint = "Try 'quorex-tool --help'";
    // A lone "csv" is recognised before its missing file is noticed, so the hint names csv --help.
    // With "frob x" the subcommand is still None and the general hint stays.
    if (parsed.args.subcommand != Subcommand::None) {
      hint = "Try 'quorex-tool " + std::string(SubcommandName(parsed.args.subcommand)) + " --help'";
    }
    Complain(parsed.error + "\n" + hint + ".");
    return ExitCode::Usage;
  }
  return RunTool(parsed.args);
}

}  // namespace quorex
