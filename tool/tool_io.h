// The tool's files: reading an input whole (a file, or standard input for "-"), loading a
// sheet from one without prompts, and opening an output through the never-harm writer
// (standard output for "-"). Problems come back as the text of a message that names the
// file ("budget.qxs: cannot open file (No such file or directory)").
#pragma once

#include <string>
#include <string_view>

#include "base/memory.h"
#include "base/safe_file.h"
#include "io/sheet_formats.h"

namespace quorex {

class Spreadsheet;

// The name messages use for a file operand: "standard input" or "standard output" for "-".
std::string InputName(std::string_view name);
std::string OutputName(std::string_view name);

// "FILE: message (the system's reason)": the message with its first letter in lower case, the
// reason left out when error is 0.
std::string Problem(std::string_view file, std::string_view message, int error = 0);

// Reads the whole input into bytes. False with the message in error when it cannot be read.
bool ReadInput(std::string_view name, std::string& bytes, std::string& error);

// Loads a sheet from the named file or standard input, recalculated, in any format the
// program reads (io/sheet_formats.h); `sheetIndex` (from 0) picks a workbook's sheet, and
// `load`, when given, receives what the read made of the file. False with the message in error when the file cannot be read, is no
// sheet file, or is damaged (a damaged file is refused whole: the tool never writes what
// only part of a sheet gives).
// Null when that failed (or memory ran out). Without `spans` the sheet works out no overflow
// spans (Spreadsheet::keepsSpans) and computes its formulas without compiled forms
// (Spreadsheet::SetCompilesFormulas), for output that never shows the cells and a sheet
// computed once.
Owned<Spreadsheet> LoadSheet(std::string_view name, std::string& error, bool spans = true,
                             int sheetIndex = 0, FileLoad* load = nullptr);

// Opens the output: standard output for "-", otherwise the named file through the
// never-harm writer (replaced when it is complete; a device or FIFO written directly).
// False with the message in error.
bool OpenOutput(std::string_view name, SafeFile& file, std::string& error);

// The message for a failed write or commit of the output.
std::string WriteError(std::string_view name, const FileResult& result);

}  // namespace quorex
