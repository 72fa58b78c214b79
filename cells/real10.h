// The 80-bit extended real in its 10-byte little-endian form: bytes 0-7 the 64-bit
// significand with its explicit integer bit (bit 63), bytes 8-9 the 15-bit exponent (bias
// 16383) with the sign in the top bit. The sheet file stores values this way; the encoding
// is done by hand, independent of how the host lays out a Real in memory.
//
// PackedReal keeps a Real in those 10 bytes inside a cell (a Real object takes 16 bytes and
// 16-byte alignment), with no padding and no alignment need.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/real.h"

namespace quorex {

// Writes the 10-byte form of value to out. NaN is written as the quiet NaN with its sign;
// the infinities and signed zero exactly.
void EncodeReal(Real value, uint8_t out[10]);
// The value of a 10-byte form. An unnormal (exponent not 0 but integer bit clear) or a NaN
// gives a NaN; the caller decides what a non-finite value means.
Real DecodeReal(const uint8_t in[10]);

class PackedReal {
 public:
  static_assert(std::numeric_limits<Real>::digits == 64 &&
                    std::numeric_limits<Real>::max_exponent == 16384,
                "Real must be the 80-bit extended real");

  constexpr PackedReal() = default;
  explicit PackedReal(Real value) { Set(value); }

  // The first 10 bytes of a Real of this host hold its whole value. On x86 the value goes
  // straight between the 10 bytes and the floating-point unit: a copy through a Real in memory
  // costs a stalled load of 10 bytes written in two parts, which recalculation would pay for
  // every reference.
#if defined(__x86_64__) || defined(__i386__)
  void Set(Real value) { asm("fstpt %0" : "=m"(bytes) : "t"(value) : "st"); }
  Real Get() const {
    Real value;
    asm("fldt %1" : "=t"(value) : "m"(bytes));
    return value;
  }
#else
  void Set(Real value) { std::memcpy(bytes, &value, sizeof bytes); }
  Real Get() const {
    Real value = 0;
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
  }
#endif

 private:
  uint8_t bytes[10] = {};
};

}  // namespace quorex
