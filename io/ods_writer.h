// Writing a sheet as an ods spreadsheet of one table, made by hand: the content part as XML
// (numbers, labels, error values, formulas translated with their values or else their
// values, repeat cells filling their cell, column widths and number formats as automatic
// styles), zipped with its mimetype first and stored, as the format asks.
#pragma once

#include "base/byte_sink.h"
#include "io/sheet_rows.h"

namespace quorex {

class Spreadsheet;

// False when the container could not be made or a write to the sink failed.
bool WriteOds(const Spreadsheet& sheet, ByteSink& sink, WriteLoss& loss);

}  // namespace quorex
