// Writing a sheet as an xlsx workbook of one sheet through libxlsxwriter in its
// constant-memory mode (rows written in order, each row's data given up once written):
// numbers, labels, error values, formulas translated (io/formula_translation.h) with their
// values, others as their values; repeat cells as a filled cell; column widths and number
// formats. The library writes to a file of its own in a private temporary directory; the
// bytes then go to the sink, so that the user's file is only ever written through the
// never-harm writer.
#pragma once

#include "base/byte_sink.h"
#include "io/sheet_rows.h"

namespace quorex {

class Spreadsheet;

// False when the workbook could not be made or a write to the sink failed; `loss` tells
// what could not be written as it is.
bool WriteXlsx(const Spreadsheet& sheet, ByteSink& sink, WriteLoss& loss);

}  // namespace quorex
