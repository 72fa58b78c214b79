/*
 * Checks the 10-byte form of a Real in both directions: values are encoded, compared with known
 * bytes where these are given, and decoded again. The comparisons are exact, with no tolerance,
 * because the form has room for the full 64-bit significand. The forms that are no number are
 * tested with isnan, since a NaN is not equal even to itself.
 */
#include "cells/real10.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace quorex {
namespace {

using Bytes = std::array<uint8_t, 10>;

Bytes Encoded(Real value) {
  Bytes bytes;
  EncodeReal(value, bytes.data());
  return bytes;
}

TEST(Real10Test, KnownValuesEncodeToTheirBytesAndBack) {
  using L = std::numeric_limits<Real>;
  struct Case {
    Real value;
    Bytes bytes;
  };
  // The last two bytes hold sign and exponent, low byte first. For -0.5 the exponent is 16383 - 1
  // = 0x3FFE, and the sign bit makes it 0xBFFE: FE, BF.
  const Case cases[] = {
      {2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40}},
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0xBF}},
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {L::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
      {L::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
      {L::denorm_min(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {L::min() / 2, {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}},
      {L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {-L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.value), c.bytes) << static_cast<double>(c.value);
    const Real back = DecodeReal(c.bytes.data());
    EXPECT_EQ(back, c.value);
    // 0.0 and -0.0 compare equal, so the sign needs its own test.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST(Real10Test, EveryBitOfTheSignificandSurvives) {
  const Real values[] = {1.0L / 3, -123456789.123456789L,     1e-4000L, 1e4000L,
                         0.1L,     std::nextafter(1.0L, 2.0L)};
  for (Real v : values) EXPECT_EQ(DecodeReal(Encoded(v).data()), v);
}

TEST(Real10Test, PowersOfTwoAndTheirNeighbours) {
  // The range passes 2^-1000 and 2^1000, where Split changes its method on hosts that use it. The
  // neighbour just below a power rounds up to that power as a double, which tests the correction
  // there.
  for (int k = -1100; k <= 1100; ++k) {
    const Real power = std::ldexp(1.0L, k);
    const Bytes bytes = Encoded(power);
    EXPECT_EQ(bytes[7], 0x80) << k;
    EXPECT_EQ(bytes[8] | bytes[9] << 8, k + 16383) << k;
    for (Real v :
         {power, std::nextafter(power, 0.0L), std::nextafter(power, 1e4000L), -3 * power}) {
      ASSERT_EQ(DecodeReal(Encoded(v).data()), v) << k;
    }
  }
}

TEST(Real10Test, NotANumberForms) {
  EXPECT_TRUE(std::isnan(DecodeReal(Encoded(std::numeric_limits<Real>::quiet_NaN()).data())));
  // An exponent with the integer bit clear (an "unnormal") is no valid number.
  const Bytes unnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0x40};
  EXPECT_TRUE(std::isnan(DecodeReal(unnormal.data())));
  // The low bit beside the integer bit tells this NaN from an infinity.
  const Bytes nan = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
  EXPECT_TRUE(std::isnan(DecodeReal(nan.data())));
}

TEST(Real10Test, PackedRealKeepsTheValue) {
  const Real v = -1.0L / 7;
  EXPECT_EQ(PackedReal(v).Get(), v);
  static_assert(sizeof(PackedReal) == 10 && alignof(PackedReal) == 1);
}

}  // namespace
}  // namespace quorex
