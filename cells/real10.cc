#include "cells/real10.h"

#include <bit>
#include <cmath>

namespace quorex {
namespace {

constexpr int ExponentBias = 16383;
constexpr int MaxBiasedExponent = 0x7FFF;
// A significand unit at biased exponent 1 is worth 2^(1 - 16383 - 63).
constexpr int DenormalScale = 1 - ExponentBias - 63;
constexpr uint64_t IntegerBit = uint64_t{1} << 63;
constexpr Real TwoTo64 = 18446744073709551616.0L;

// m in [0.5, 1) and e with a = m * 2^e, for a positive finite a. Within the range of a double
// the exponent comes from the double's bits (the IEEE binary64 layout, the same on every host
// that has it) and the scaling is by an exact power of two; beyond it the library splits.
Real Split(Real a, int& e) {
  if constexpr (std::numeric_limits<double>::is_iec559) {
    if (a >= 0x1p-1000L && a <= 0x1p1000L) {
      const auto bits = std::bit_cast<uint64_t>(static_cast<double>(a));
      e = static_cast<int>(bits >> 52) - 1022;  // the double (rounded) is in [2^(e-1), 2^e)
      Real m = a * static_cast<Real>(std::bit_cast<double>(uint64_t(1023 - e) << 52));
      // Rounding to a double may have carried into the next power of two.
      if (m < 0.5L) {
        m *= 2;
        --e;
      }
      return m;
    }
  }
  return std::frexp(a, &e);
}

}  // namespace

void EncodeReal(Real value, uint8_t out[10]) {
#if defined(__x86_64__) || defined(__i386__)
  // The host's extended real is this very form: a finite number is stored as it is (a NaN's
  // payload is not, hence the test).
  if (std::isfinite(value)) {
    asm("fstpt %0" : "=m"(*reinterpret_cast<uint8_t(*)[10]>(out)) : "t"(value) : "st");
    return;
  }
#endif
  uint64_t significand = 0;
  int biased = 0;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    biased = MaxBiasedExponent;
    significand = IntegerBit | uint64_t{1} << 62;
  } else if (std::isinf(value)) {
    biased = MaxBiasedExponent;
    significand = IntegerBit;
  } else if (value != 0) {
    int exponent = 0;
    // |value| = m * 2^exponent with m in [0.5, 1): the 64 bits of m are the significand.
    const Real m = Split(std::fabs(value), exponent);
    // (m - 0.5) is exact and its 63 bits convert as a signed number, which is much cheaper
    // than an unsigned conversion of the whole significand.
    significand = static_cast<uint64_t>(static_cast<int64_t>((m - 0.5L) * TwoTo64)) | IntegerBit;
    biased = exponent - 1 + ExponentBias;
    if (biased <= 0) {
      // A denormal: the significand moves right so that the exponent field is 0.
      significand >>= 1 - biased;
      biased = 0;
    }
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(significand >> (8 * i));
  const unsigned top = static_cast<unsigned>(biased) | (negative ? 0x8000u : 0u);
  out[8] = static_cast<uint8_t>(top);
  out[9] = static_cast<uint8_t>(top >> 8);
}

Real DecodeReal(const uint8_t in[10]) {
  uint64_t significand = 0;
  for (int i = 0; i < 8; ++i) significand |= uint64_t{in[i]} << (8 * i);
  const unsigned top = in[8] | unsigned{in[9]} << 8;
  const bool negative = (top & 0x8000u) != 0;
  const int biased = static_cast<int>(top & 0x7FFFu);
  Real value;
  if (biased == MaxBiasedExponent) {
    value = (significand << 1) == 0 ? std::numeric_limits<Real>::infinity()
                                    : std::numeric_limits<Real>::quiet_NaN();
  } else if (biased == 0) {
    value = std::ldexp(static_cast<Real>(significand), DenormalScale);
  } else if ((significand & IntegerBit) == 0) {
    value = std::numeric_limits<Real>::quiet_NaN();
  } else {
#if defined(__x86_64__) || defined(__i386__)
    // A normal number in the host's own form: loaded as it is, sign and all.
    asm("fldt %1" : "=t"(value) : "m"(*reinterpret_cast<const uint8_t(*)[10]>(in)));
    return value;
#else
    value = std::ldexp(static_cast<Real>(significand), biased - ExponentBias - 63);
#endif
  }
  return negative ? -value : value;
}

}  // namespace quorex
