// Reading a sheet from a file in any format the program knows, and writing one in a chosen
// format. Reading recognises the file by its content, never by its name: the native sheet
// magic, the zip container of an xlsx or ods workbook with its content type, otherwise text
// (CSV, TSV or another delimiter, sniffed; io/delimited_dialect.h). Writing chooses by the
// caller's format (FormatForName gives the one a name's extension asks for) and always goes
// through the never-harm writer (base/safe_file.h).
//
// Nothing here prompts, draws or waits: the program's commands, the tool and the tests share
// these entry points. A native file is read and written by the sheet's own reader and writer
// (sheet/sheet_io.h), byte for byte as before.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_format.h"
#include "base/safe_file.h"
#include "sheet/sheet_io.h"

namespace quorex {

class Spreadsheet;

// What a read made of a file.
struct FileLoad {
  LoadResult result;                        // as the native reader tells it (NotSheet: no
                                            // format known here)
  FileFormat format = FileFormat::Native;   // the format the bytes were in
  std::string lost;                         // what could not be carried over, for one
                                            // message ("12 formulas kept as values"); "" none
  std::vector<std::string> sheetNames;      // a workbook's sheets, in order (empty otherwise)
  int sheetIndex = 0;                       // the workbook's sheet that was read (from 0)
  // Memory ran out outside the allocation path (a library container): NoMemory, and no
  // message was shown yet.
  bool unreportedNoMemory = false;
};

struct ReadOptions {
  int sheetIndex = 0;  // which sheet of a workbook to read (from 0; past the last: the first)
  // Called now and then with the bytes read so far and their total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

// Reads the named file into the sheet (new, or emptied with Done), recognised by its content.
// A file that cannot be opened (missing, unreadable, not a regular file) gives CannotOpen and
// one that no reader takes NotSheet, both with an empty, unnamed sheet. A file read only in
// part is damaged (LoadDamage), its sheet unnamed and changed; otherwise the sheet is named
// `name`, unchanged, recalculated, with its spans.
FileLoad ReadSheetFile(Spreadsheet& sheet, std::string_view name, const ReadOptions& options = {});

// ReadSheetFile over bytes already read (standard input), `name` given to the sheet.
FileLoad ReadSheetBytes(Spreadsheet& sheet, std::string_view bytes, std::string_view name,
                        const ReadOptions& options = {});

// The format a name's extension asks for: .csv, .tsv, .xlsx, .ods (in any case), anything
// else the native format.
FileFormat FormatForName(std::string_view name);

// False for a format that keeps only the cells' values (CSV, TSV): no formulas, formats or
// widths, so that a save in it may lose what the sheet holds.
bool FormatKeepsWholeSheet(FileFormat format);

// The short name a message uses: "CSV", "TSV", "xlsx", "ods", "sheet".
std::string_view FormatName(FileFormat format);

// Writes the sheet to the named file in `format` through the never-harm writer: on any
// failure the file that was there is byte for byte as it was. Changes nothing of the sheet.
// `lost`, when given, receives what a workbook format could not hold as it is ("3 formulas
// saved as values"), or "".
SaveResult WriteSheetFile(Spreadsheet& sheet, std::string_view name, FileFormat format,
                          WriteMode mode = WriteMode::Replace, std::string* lost = nullptr);

// WriteSheetFile into a sink the caller opened and commits (standard output for the tool).
SaveResult WriteSheetTo(Spreadsheet& sheet, ByteSink& sink, FileFormat format,
                        std::string* lost = nullptr);

}  // namespace quorex
