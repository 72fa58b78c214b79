// DecimalNumber: the conversion of a number token of a formula (digits with at most one point,
// then optionally E, a sign and exponent digits) to the 80-bit real, rounded to the nearest
// representable value. It owns nothing and requests no memory, so the formula scanner can call
// it on every number it reads.
#pragma once

#include <string_view>

#include "console/base/real.h"

namespace quorex {

// Converts `text` (for example "12", ".5", "1.5E2", "1e+2", "3.E-4") to `value`.
// The text is digits and '.' characters, optionally followed by 'E' or 'e', one optional '+' or
// '-' and exponent digits. A text that starts with '.' is read with a 0 in front.
// Returns false, with `value` 0, when the text does not convert: no digits before the exponent,
// more than one point, an 'E' without digits after it (and its sign), any other character, or a
// value beyond the range of the 80-bit real. A value too small for it gives the nearest
// representable value (0 at the far end) and true.
bool ReadDecimal(std::string_view text, Real& value);

}  // namespace quorex
