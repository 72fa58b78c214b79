// A sheet's used area as CSV: one record per row from 1 to the last used row, one field per
// column from A to the last used column (csv_writer.h). What a field holds:
//   cell           values (CsvContents::Values)       formulas (CsvContents::Formulas)
//   number         the shortest text that reads back to the same 80-bit value
//   error value    ERROR                              ERROR
//   formula        its value (or ERROR)               '=' and its text
//   label          its text without the prefix       the same, with a leading "'" when it would
//                                                     read back as something else (it reads as
//                                                     a number, is empty, or starts with '=',
//                                                     "'" or '\')
//   repeat         empty                              '\' and its character
//   empty          empty                              empty
// Texts are converted from code page 437 to UTF-8. A sheet without cells gives no record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/byte_sink.h"

namespace quorex {

class Cell;
class Spreadsheet;

enum class CsvContents : uint8_t { Values, Formulas };

// Called after each row with the row and the number of rows.
using RowProgress = std::function<void(uint32_t row, uint32_t rows)>;

// The field of one cell (any kind, the empty cell too), as the table above gives it, in UTF-8
// and not yet quoted.
std::string CsvFieldOf(const Cell& cell, CsvContents contents);

// Writes the sheet's used area to the sink, the fields separated by `delimiter` (a tab
// gives TSV). False when a write failed (nothing is written after the failure).
bool WriteSheetCsv(const Spreadsheet& sheet, ByteSink& out, CsvContents contents,
                   const RowProgress& progress = {}, char delimiter = ',');

}  // namespace quorex
