// DecimalNumber: the number tokens of a formula — where one ends (digits and points, then
// optionally E, a sign and exponent digits) and its conversion to the 80-bit real, rounded to
// the nearest representable value. The formula scanner and the reference shifter share the
// extent, so a number's exponent is never taken for a cell name. Nothing here owns or requests
// memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/real.h"

namespace quorex {

// The end (the index after its last character) of the number token that starts at index
// `start` of `text` (0-based): the longest run of digits and '.' characters, where a run that
// begins with '.' takes no further '.'; then, when an 'E' or 'e' follows, that letter, one '+' or
// '-' if there is one, and at most 4 digits. Returns `start` when no number starts there (not a
// digit or '.', or a run that is a lone '.'). The caller tells a range ".." apart first.
std::size_t NumberTokenEnd(std::string_view text, std::size_t start);

// Converts `text` (for example "12", ".5", "1.5E2", "1e+2", "3.E-4") to its value.
// The text is digits and '.' characters, optionally followed by 'E' or 'e', one optional '+' or
// '-' and exponent digits. A text that starts with '.' is read with a 0 in front.
// No value when the text does not convert: no digits before the exponent, more than one
// point, an 'E' without digits after it (and its sign), any other character, or a value
// beyond the range of the 80-bit real. A value too small for it gives the nearest
// representable value (0 at the far end).
std::optional<Real> ReadDecimal(std::string_view text);

}  // namespace quorex
