#include "sheet/number_width.h"

#include <cmath>

namespace quorex {

namespace {

// The widest bound worth computing; past it the caller measures the text itself.
constexpr int Unknown = 1000;

// The largest number of integer digits NumberWidthExact tells.
constexpr int ExactDigits = 18;

// 10^1 .. 10^(ExactDigits + 1), all exact in the 64-bit mantissa.
constexpr auto kPowersOfTen = [] {
  struct {
    Real at[ExactDigits + 1];
  } powers{};
  Real power = 10;
  for (Real& p : powers.at) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The width of a text of `digits` integer digits in the format, with the sign when
// `negative`: the decimals after a point, the thousands separators, the dollar prefix.
int WidthOf(int digits, int decimals, bool negative, CellFormat format) {
  int width = digits + (decimals > 0 ? decimals + 1 : 0);
  if (negative) ++width;
  if (format.commas()) width += (digits - 1) / 3;
  if (format.dollar()) width += 3;
  return width;
}

}  // namespace

int NumberWidthBound(Real value, CellFormat format) {
  if (!std::isfinite(value)) return Unknown;
  if (format.isDate()) {
    return static_cast<int>(ValueText(value, format).size()) + (format.dollar() ? 3 : 0);
  }
  // Rounding to the format's decimals adds at most one half, so a value below 10^k - 0.5
  // keeps at most k integer digits. Powers of ten are exact in the 64-bit mantissa up to
  // 10^27, and rounding the sum upward only makes the bound larger.
  const Real magnitude = std::fabs(value) + 0.5L;
  if (magnitude >= 1E27L) return Unknown;  // what the count below would reach
  int digits = 1;
  Real power = 10;
  while (magnitude >= power) {
    if (++digits > 27) return Unknown;
    power *= 10;
  }
  return WidthOf(digits, format.decimals(), value < 0, format);
}

int NumberWidthExact(Real value, CellFormat format) {
  if (!std::isfinite(value) || format.isDate()) return -1;
  // The text has at least the digits of the whole part of |value| and, rounded, at most
  // those of |value| + 0.5 (the sum rounds monotonically and 10^k is exact here): where the
  // two counts agree, that is the count. Both are found against the same powers of ten.
  const Real magnitude = std::fabs(value);
  const Real rounded = magnitude + 0.5L;
  int low = 1;
  while (magnitude >= kPowersOfTen.at[low - 1]) {
    if (++low > ExactDigits) return -1;
  }
  if (rounded >= kPowersOfTen.at[low - 1]) return -1;  // the rounding may carry into a new digit
  // A negative value shows its sign unless it rounds to zero, which needs |value| < 1.
  if (value < 0 && magnitude < 1) return -1;
  // The decimals as the value text takes them (0 to 15).
  int decimals = format.decimals();
  if (decimals > 15) decimals = 15;
  return WidthOf(low, decimals, value < 0, format);
}

}  // namespace quorex
