#include "sheet/number_width.h"

#include <cmath>

namespace quorex {

namespace {

// The widest bound worth computing; past it the caller measures the text itself.
constexpr int Unknown = 1000;

}  // namespace

int NumberWidthBound(Real value, CellFormat format) {
  if (!std::isfinite(value)) return Unknown;
  // Rounding to the format's decimals adds at most one half, so a value below 10^k - 0.5
  // keeps at most k integer digits. Powers of ten are exact in the 64-bit mantissa up to
  // 10^27, and rounding the sum upward only makes the bound larger.
  const Real magnitude = std::fabs(value) + 0.5L;
  int digits = 1;
  Real power = 10;
  while (magnitude >= power) {
    if (++digits > 27) return Unknown;
    power *= 10;
  }
  const int decimals = format.decimals();
  int width = digits + (decimals > 0 ? decimals + 1 : 0);
  if (value < 0) ++width;
  if (format.commas()) width += (digits - 1) / 3;
  if (format.dollar()) width += 3;
  return width;
}

}  // namespace quorex
