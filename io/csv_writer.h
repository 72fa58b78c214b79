// Writing CSV as RFC 4180 has it: fields separated by commas, records ended by CR LF, and a
// field in double quotes (its quotes doubled) when it holds a comma, a quote, a CR or a LF.
#pragma once

#include <string>
#include <string_view>

namespace quorex {

// Appends one field, quoted when it must be (when it holds the delimiter, a quote, a CR or a
// LF; the delimiter is a comma for CSV, a tab for TSV).
void AppendCsvField(std::string& out, std::string_view field, char delimiter = ',');

// The record end.
inline constexpr std::string_view CsvLineEnd = "\r\n";

}  // namespace quorex
