#include "formula/formula_arithmetic.h"

#include <cmath>

namespace quorex {
namespace {

// The bound of ln(base) * exponent for a power and of x for @EXP: e^11356 is still a finite
// 80-bit real.
constexpr Real ExpLimit = 11356;
// e^11356 and e^-11356.
constexpr Real ExpHigh = 0x9.7ae01b5ed4a38fcp+16380L;
constexpr Real ExpLow = 0x3.6022fbac6caf9d6p-16385L;
// The range of @ROUND and @TRUNC.
constexpr Real WholeLimit = 1E9L;
// The range of @SQR: its square stays finite.
constexpr Real SquareLimit = 1E2466L;
// Whole exponents up to this size are computed by repeated multiplication.
constexpr Real MaxWholeExponent = 4294967296.0L;

// base^n for a whole n >= 1 by repeated squaring: exact whenever the result is a whole number
// that fits the mantissa, and within a few units in the last place otherwise.
Real WholePower(Real base, uint64_t n) {
  Real result = 1;
  for (;;) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n == 0) return result;
    base *= base;
  }
}

bool Fail(Real& result) {
  result = 0;
  return false;
}

}  // namespace

bool PowerOf(Real base, Real exponent, Real& result) {
  if (!(base > 0)) return Fail(result);
  // e^(ln(base) * exponent) misses whole results by a unit in the last place (10^3 comes out
  // just below 1000); whole exponents are multiplied out instead. The bound on
  // ln(base) * exponent is then the same bound on the result: e^-11356 to e^11356.
  const Real magnitude = std::fabs(exponent);
  // Converting through double keeps clear of the slow x87 control-word switches that trunc and
  // a direct conversion need; a whole number up to 2^32 is exact in a double.
  const uint64_t whole =
      magnitude <= MaxWholeExponent ? static_cast<uint64_t>(static_cast<double>(magnitude)) : 0;
  if (magnitude <= MaxWholeExponent && static_cast<Real>(whole) == magnitude) {
    if (whole == 0) {
      result = 1;
      return true;
    }
    Real power = WholePower(base, whole);
    if (exponent < 0) power = power > 0 ? 1 / power : ExpHigh * 2;
    if (!(power >= ExpLow && power <= ExpHigh)) return Fail(result);
    result = power;
    return true;
  }
  const Real t = std::log(base) * exponent;
  if (!(t >= -ExpLimit && t <= ExpLimit)) return Fail(result);
  result = std::exp(t);
  return true;
}

bool ApplyFunction(Function function, Real x, Real& result) {
  switch (function) {
    case Function::Abs:
      result = std::fabs(x);
      return true;
    case Function::Atan:
      result = std::atan(x);
      return true;
    case Function::Cos:
      result = std::cos(x);
      return true;
    case Function::Exp:
      if (!(x >= -ExpLimit && x <= ExpLimit)) break;
      result = std::exp(x);
      return true;
    case Function::Ln:
      if (!(x > 0)) break;
      result = std::log(x);
      return true;
    case Function::Round:
      if (!(x >= -WholeLimit && x <= WholeLimit)) break;
      result = std::nearbyint(x);
      return true;
    case Function::Sin:
      result = std::sin(x);
      return true;
    case Function::Sqrt:
      if (!(x >= 0)) break;
      result = std::sqrt(x);
      return true;
    case Function::Sqr:
      if (!(x >= -SquareLimit && x <= SquareLimit)) break;
      result = x * x;
      return true;
    case Function::Trunc:
      if (!(x >= -WholeLimit && x <= WholeLimit)) break;
      result = std::trunc(x);
      return true;
  }
  return Fail(result);
}

}  // namespace quorex
