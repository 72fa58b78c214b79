// The dialect of a delimited text file (CSV, TSV and their kin): which one-byte delimiter
// separates its fields, and whether a number may be written with a decimal comma. The dialect
// is sniffed from the first lines of the text, since files carry no word of it.
#pragma once

#include <optional>
#include <string_view>

#include "base/real.h"

namespace quorex {

struct DelimitedDialect {
  char delimiter = ',';
  // "1,5" is the number 1.5. Only where the delimiter is not the comma, so that a comma in a
  // field cannot also be the end of the field.
  bool decimalComma = false;
};

// The dialect of the text from its first lines (at most 20 lines or 64 KiB, quoted parts
// skipped): of comma, semicolon, tab and bar, the delimiter that stands the same number of
// times (at least once) on every non-empty line, tab before semicolon before comma before
// bar when several do; else the one on the most lines; a comma when none stands anywhere.
// decimalComma is set for every delimiter but the comma.
DelimitedDialect SniffDialect(std::string_view text);

// The number a field with a decimal comma writes ("1,5", "-0,25", "3,5E2": a sign, digits,
// one comma, digits and the formula notation's exponent, no '.'); nothing for any other text.
std::optional<Real> ReadDecimalCommaNumber(std::string_view field);

}  // namespace quorex
