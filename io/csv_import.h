// Reading CSV into a sheet. Each field becomes the cell a user would get by typing it, with
// one difference for plain text (number_text.h, cp437_text.h):
//   empty                        no cell
//   "'" and any text             a label of the text after the "'"
//   '\' and one character        a repeat cell of that character
//   '=' and a formula            what cell entry makes of the formula: a formula cell, or a
//                                value cell for a formula without references ("=2*3")
//   '=' and anything else        a label of the whole field
//   a sign and a number          a value cell ("12", "-0.5", "1.5E3"; never "1,5" or " 12")
//   any other text               a label of the whole field, blanks included
// Field k of record r goes to column k, row r. Texts are converted from UTF-8 to code page
// 437 first; characters without a code page 437 form become '?' and are counted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/csv_reader.h"
#include "io/delimited_dialect.h"

namespace quorex {

class Spreadsheet;
struct CellPos;

enum class ImportStatus : uint8_t {
  Imported,
  BadCsv,          // the CSV itself is malformed (see csvStatus and line)
  TooManyRows,     // a record past row 65535 holds a field
  TooManyColumns,  // a field past column 65535 is not empty
  TextTooLong,     // a label or formula longer than a cell's text may be
  NoMemory,        // memory ran out
};

struct ImportResult {
  ImportStatus status = ImportStatus::Imported;
  CsvStatus csvStatus = CsvStatus::End;  // for BadCsv: what is wrong
  uint32_t line = 0;                     // the CSV line of the fault (from 1)
  uint32_t record = 0;                   // the record of the fault (from 1)
  uint32_t field = 0;                    // the field of the fault (from 1), 0 for the record
  uint32_t unmapped = 0;                 // characters turned into '?'
  uint32_t cells = 0;                    // cells made

  bool ok() const { return status == ImportStatus::Imported; }
};

// What is wrong, for a message: "line 3: a quoted field is not closed",
// "row 65536: a sheet has at most 65535 rows", ... ("" when imported).
std::string ImportProblem(const ImportResult& result);

// Called now and then with the bytes read so far and the text's size.
using ImportProgress = std::function<void(std::size_t done, std::size_t total)>;

// Fills the sheet (initialised and empty) from the CSV text. On a fault the sheet holds what
// was imported before it, and the caller throws it away.
ImportResult ImportCsv(std::string_view csv, Spreadsheet& sheet,
                       const ImportProgress& progress = {});

// ImportCsv for a text of the given dialect (io/delimited_dialect.h): its fields separated by
// the dialect's delimiter, and with decimalComma a field such as "1,5" the number 1.5. On a
// fault the sheet holds what was imported before it.
ImportResult ImportDelimited(std::string_view text, const DelimitedDialect& dialect,
                             Spreadsheet& sheet, const ImportProgress& progress = {});

// Stores the cell a field makes at pos (the table above), the field already in code page
// 437. Imported, TextTooLong or NoMemory.
ImportStatus ImportField(Spreadsheet& sheet, CellPos pos, std::string_view field);

}  // namespace quorex
