// Numbers as CSV text: the shortest text that reads back to the same 80-bit value, and the
// reading of such a text (an optional sign and a number in the forms the formula scanner
// reads, never in the locale's). The two are each other's inverse: for every finite value v,
// ReadSignedNumber(ShortestNumberText(v)) gives v bit for bit, negative zero included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/real.h"

namespace quorex {

// The shortest decimal text of a finite value: whole numbers below 2^63 as plain digits,
// others with the fewest significant digits that read back to the value, in fixed notation
// where that is as short as the exponent form ("0.25", "1.5e-09", "3.1415926535897932385").
// A '-' in front of negative values, also of negative zero ("-0"). Non-finite values have
// no such text: "ERROR" is given for them.
std::string ShortestNumberText(Real value);
// The same text appended to out.
void AppendShortestNumberText(std::string& out, Real value);

// The value of a text that is an optional '+' or '-' followed by a number token as the
// formula scanner reads one (digits and one '.', then optionally E, a sign and up to 4
// exponent digits: "12", "-.5", "+1.5E2", "3.e-4"). Nothing for any other text (blanks, a
// decimal comma, a second sign, a value beyond the 80-bit range).
std::optional<Real> ReadSignedNumber(std::string_view text);

}  // namespace quorex
