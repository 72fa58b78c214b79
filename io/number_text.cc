// The whole-number path writes the digits of the value itself. Other values first try fixed
// notation with 1 to 19 decimals: with m = the value times 10^k rounded to a whole number,
// when m has at most 19 digits m / 10^k is computed exactly as the reader computes that text
// (both are exact 80-bit reals and one division rounds correctly), so the text reads back to
// the value exactly when that quotient equals it. What that path does not settle goes to
// the general search: the fewest significant digits of "%.*Lg" that read back, found by
// bisection (a correctly rounded reader makes "reads back" hold for every precision from the
// shortest on), up to the 21 digits that always suffice for a 64-bit significand.
#include "io/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "formula/decimal_number.h"

namespace quorex {
namespace {

constexpr int MaxFixedDecimals = 19;
constexpr int MaxDigits = 21;
constexpr Real WholeLimit = 9223372036854775808.0L;  // 2^63
constexpr Real FixedLimit = 1e19L;                   // m must stay below 10^19

constexpr std::array<Real, MaxFixedDecimals + 1> MakePowersOfTen() {
  std::array<Real, MaxFixedDecimals + 1> powers{};
  Real p = 1;
  for (std::size_t i = 0; i < powers.size(); ++i) {
    powers[i] = p;
    p *= 10;
  }
  return powers;
}
constexpr std::array<Real, MaxFixedDecimals + 1> kPowersOfTen = MakePowersOfTen();

// Writes the value m / 10^k (k decimals, 0 to 19) in fixed notation.
void AppendFixed(std::string& out, uint64_t m, int k) {
  char digits[24];
  const auto n =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, m).ptr - digits);
  const auto decimals = static_cast<std::size_t>(k);
  if (decimals == 0) {
    out.append(digits, n);
  } else if (n <= decimals) {
    out += "0.";
    out.append(decimals - n, '0');
    out.append(digits, n);
  } else {
    out.append(digits, n - decimals);
    out += '.';
    out.append(digits + (n - decimals), decimals);
  }
}

// Fixed notation with the fewest decimals (1 to 19) that reads back to the positive value x,
// when one exists and is no longer than the exponent form could be; false otherwise.
bool FixedText(Real x, std::string& out) {
  // Below 10^-4 the exponent form ("1e-05") is shorter than the zeros of the fixed one.
  if (x < 1e-4L || x >= FixedLimit) return false;
  for (int k = 1; k <= MaxFixedDecimals; ++k) {
    const Real scaled = std::rint(x * kPowersOfTen[static_cast<std::size_t>(k)]);
    if (scaled >= FixedLimit) return false;
    if (scaled / kPowersOfTen[static_cast<std::size_t>(k)] != x) continue;
    AppendFixed(out, static_cast<uint64_t>(scaled), k);
    return true;
  }
  return false;
}

std::string GeneralText(Real x, int digits) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.*Lg", digits, x);
  return std::string(text, static_cast<std::size_t>(n));
}

bool ReadsBack(const std::string& text, Real x) {
  const std::optional<Real> read = ReadDecimal(text);
  return read.has_value() && *read == x;
}

// The shortest "%.*Lg" text of the positive value x that reads back to it.
std::string SearchedText(Real x) {
  int low = 1;
  int high = MaxDigits;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (ReadsBack(GeneralText(x, middle), x)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return GeneralText(x, low);
}

#if defined(__x86_64__) || defined(__i386__)
// The texts of the values that are exact decimals of few digits (whole numbers, halves,
// quarters, cents ...), the most common ones, told from the bits of the 80-bit value alone:
// x = m * 2^(e - 63) with the 64-bit significand m, so x * 10^k = m * 5^k * 2^(e - 63 + k)
// is whole exactly when the low 63 - e - k bits of m are zero. The fewest such decimals k
// give the exact decimal text, and when it has at most 18 significant digits no shorter text
// reads back (a shorter decimal lies at least 10^-k, more than 10^-18 of x, away, and half an
// ulp is less than 2^-64 of x): it is the text the general paths find. False, with nothing
// written, for every other positive finite x.
bool ExactDecimalText(Real x, std::string& out) {
  uint64_t m;
  uint16_t signAndExponent;
  static_assert(sizeof(Real) >= 10);
  std::memcpy(&m, &x, sizeof m);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, sizeof signAndExponent);
  const int e = (signAndExponent & 0x7FFF) - 16383;
  // Below 10^-4 the exponent form is shorter; from 2^63 on, whole numbers take the other path.
  // (The significand's top bit is set in every normal value; other encodings go the long way.)
  if ((m >> 63) == 0 || e < -14 || e > 62) return false;
  const int fraction = 63 - e;  // bits of m below the binary point
  const int zeros = __builtin_ctzll(m);
  const int k = std::max(0, fraction - zeros);
  if (k > 18 || (k > 0 && x < 1e-4L)) return false;
  constexpr uint64_t Limit = 1000000000000000000ULL;  // 10^18: at most 18 significant digits
  const uint64_t whole = m >> (fraction - k);         // fraction - k <= zeros < 64
  unsigned __int128 scaled = whole;
  for (int i = 0; i < k; ++i) {
    scaled *= 5;
    if (scaled >= Limit) return false;
  }
  if (k == 0 && whole >= Limit) return false;
  AppendFixed(out, static_cast<uint64_t>(scaled), k);
  return true;
}
#else
bool ExactDecimalText(Real, std::string&) { return false; }
#endif

}  // namespace

void AppendShortestNumberText(std::string& out, Real value) {
  if (!std::isfinite(value)) {
    out += "ERROR";
    return;
  }
  if (std::signbit(value)) out += '-';
  const Real x = std::fabs(value);
  if (ExactDecimalText(x, out)) return;
  if (x < WholeLimit && x == std::trunc(x)) {
    AppendFixed(out, static_cast<uint64_t>(x), 0);
    return;
  }
  if (!FixedText(x, out)) out += SearchedText(x);
}

std::string ShortestNumberText(Real value) {
  std::string out;
  AppendShortestNumberText(out, value);
  return out;
}

std::optional<Real> ReadSignedNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || NumberTokenEnd(text, 0) != text.size()) return std::nullopt;
  const std::optional<Real> value = ReadDecimal(text);
  if (!value.has_value()) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace quorex
