// The conversion works on the significant digits: the run from the first to the last non-zero
// digit, read as a whole number m, times 10^e. When m has at most 19 digits and |e| is at most
// 27, both m and 10^|e| are exact 80-bit reals (10^27 = 5^27 * 2^27 and 5^27 < 2^64), so one
// multiplication or division gives the correctly rounded result. Everything else goes through
// strtold on a copy of the digits in a fixed buffer, written without a decimal point so that
// the locale's decimal separator never matters.
#include "formula/decimal_number.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quorex {
namespace {

constexpr int MaxExactDigits = 19;
constexpr int MaxExactPower = 27;
// Significant digits copied for strtold; a longer run keeps this many and a sticky 1 after
// them, which rounds exactly as the full run does except right at a rounding midpoint.
constexpr int MaxCopiedDigits = 200;
// Exponents are read saturating here, far outside the range of the 80-bit real.
constexpr int32_t ExponentLimit = 100000;

constexpr std::array<Real, MaxExactPower + 1> MakePowersOfTen() {
  std::array<Real, MaxExactPower + 1> powers{};
  Real p = 1;
  for (int i = 0; i <= MaxExactPower; ++i) {
    powers[static_cast<std::size_t>(i)] = p;
    p *= 10;
  }
  return powers;
}
constexpr std::array<Real, MaxExactPower + 1> kPowersOfTen = MakePowersOfTen();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t NumberTokenEnd(std::string_view text, std::size_t start) {
  const std::size_t size = text.size();
  if (start >= size) return start;
  const bool leadingPoint = text[start] == '.';
  if (!leadingPoint && !IsDigit(text[start])) return start;
  std::size_t i = start + 1;
  while (i < size && (IsDigit(text[i]) || (text[i] == '.' && !leadingPoint))) ++i;
  if (leadingPoint && i == start + 1) return start;
  if (i < size && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
    for (int digits = 0; digits < 4 && i < size && IsDigit(text[i]); ++digits) ++i;
  }
  return i;
}

std::optional<Real> ReadDecimal(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t point = size;  // index of the point, size when there is none
  std::size_t first = size;  // index of the first non-zero digit
  std::size_t last = size;   // index of the last non-zero digit
  int digits = 0;
  for (; i < size; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point != size) return std::nullopt;
      point = i;
    } else if (IsDigit(c)) {
      ++digits;
      if (c != '0') {
        if (first == size) first = i;
        last = i;
      }
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  if (point == size) point = mantissaEnd;

  int32_t exponent = 0;
  if (i < size) {
    if (text[i] != 'E' && text[i] != 'e') return std::nullopt;
    ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    if (i == size) return std::nullopt;
    for (; i < size; ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > ExponentLimit) exponent = ExponentLimit;
    }
    if (negative) exponent = -exponent;
  }
  if (first == size) return Real{0};  // all digits zero

  // Place of the last significant digit: the digits between it and the point.
  const auto placeOf = [point](std::size_t index) -> int32_t {
    return index < point ? static_cast<int32_t>(point - index - 1)
                         : -static_cast<int32_t>(index - point);
  };
  const int32_t high = placeOf(first);
  const int32_t low = placeOf(last);
  const int32_t count = high - low + 1;
  int32_t scale = low + exponent;

  if (count <= MaxExactDigits && scale >= -MaxExactPower && scale <= MaxExactPower) {
    uint64_t m = 0;
    for (std::size_t k = first; k <= last; ++k) {
      if (text[k] != '.') m = m * 10 + static_cast<uint64_t>(text[k] - '0');
    }
    const Real whole = static_cast<Real>(m);
    return scale >= 0 ? whole * kPowersOfTen[static_cast<std::size_t>(scale)]
                      : whole / kPowersOfTen[static_cast<std::size_t>(-scale)];
  }

  std::array<char, MaxCopiedDigits + 24> buffer;
  int n = 0;
  for (std::size_t k = first; k <= last && n < MaxCopiedDigits; ++k) {
    if (text[k] != '.') buffer[static_cast<std::size_t>(n++)] = text[k];
  }
  if (count > MaxCopiedDigits) {
    buffer[static_cast<std::size_t>(n++)] = '1';
    scale += count - (MaxCopiedDigits + 1);
  }
  std::snprintf(buffer.data() + n, buffer.size() - static_cast<std::size_t>(n), "e%d",
                static_cast<int>(scale));
  const Real result = std::strtold(buffer.data(), nullptr);
  if (std::isinf(result)) return std::nullopt;
  return result;
}

}  // namespace quorex
