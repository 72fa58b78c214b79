// Writing CSV as RFC 4180 has it: fields separated by commas, records ended by CR LF, and a
// field in double quotes (its quotes doubled) when it holds a comma, a quote, a CR or a LF.
#pragma once

#include <string>
#include <string_view>

namespace quorex {

// Appends one field, quoted when it must be.
void AppendCsvField(std::string& out, std::string_view field);

// The record end.
inline constexpr std::string_view CsvLineEnd = "\r\n";

}  // namespace quorex
