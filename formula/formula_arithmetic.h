// The arithmetic of formulas with its limits: powers, the ten functions, and the test for a
// finite number. The parser and the compiled formulas both compute through these, so the two
// give the same bits for every value. Nothing here owns or requests memory.
#pragma once

#include <cstdint>

#include "base/real.h"

namespace quorex {

// The functions a formula may apply, in the order their names are tried.
enum class Function : uint8_t { Abs, Atan, Cos, Exp, Ln, Round, Sin, Sqrt, Sqr, Trunc };

// True for a finite number: x - x is 0 for those and NaN for infinities and NaN, and only a
// NaN differs from itself. On the 80-bit real that is a subtraction and one comparison of the
// register with itself, cheaper than a comparison with 0 or with the largest finite value
// (or a look at the exponent's bits, which would have to go through memory).
inline bool IsFinite(Real x) {
  const Real d = x - x;
  return d == d;
}

// base^exponent into result, with its limits: false (result 0) for a base of 0 or less, or a
// result past e^11356 either way. Whole exponents are multiplied out, others go through ln and
// exp.
bool PowerOf(Real base, Real exponent, Real& result);

// The function applied to x into result; false (result 0) when x is outside its range.
bool ApplyFunction(Function function, Real x, Real& result);

}  // namespace quorex
