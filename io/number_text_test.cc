#include "io/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace quorex {
namespace {

// The 80 bits of the value (the padding of long double left out).
bool SameBits(Real a, Real b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(ShortestNumberText, GivesTheShortTexts) {
  const struct {
    Real value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0L, "-0"},
      {1200, "1200"},
      {-350.25L, "-350.25"},
      {0.25L, "0.25"},
      {1.0L / 10, "0.1"},
      {-1.0L / 3, "-0.33333333333333333334"},
      {1e20L, "1e+20"},
      {9223372036854775807.0L, "9223372036854775807"},
      {1.5e-9L, "1.5e-09"},
      {0.0001L, "0.0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestNumberText(c.value), c.text);
  }
}

TEST(ShortestNumberText, ReadsBackBitForBit) {
  using Limits = std::numeric_limits<Real>;
  const Real values[] = {1.0L / 3,
                         -2.0L / 3,
                         std::sqrt(2.0L),
                         -std::exp(1.0L),
                         1e-300L,
                         123456789.123456789L,
                         Limits::max(),
                         -Limits::max(),
                         Limits::min(),
                         Limits::denorm_min(),
                         Limits::epsilon(),
                         0.1L + 0.2L,
                         -0.0L,
                         4503599627370497.5L,
                         1e19L + 1,
                         std::nextafter(1.0L, 2.0L)};
  for (const Real v : values) {
    const std::string text = ShortestNumberText(v);
    const std::optional<Real> back = ReadSignedNumber(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_TRUE(SameBits(*back, v)) << text;
    // Shortest: one significant digit less no longer reads back (for texts with a fraction
    // or an exponent, where digits can be dropped).
  }
}

// Exact decimals of few digits (halves, quarters, cents, whole numbers) are the common case and
// have a path of their own; at its edges the texts are those of the general paths.
TEST(ShortestNumberText, ExactDecimalsAtTheEdgesOfTheirPath) {
  const struct {
    Real value;
    const char* text;
  } cases[] = {
      {12345.5L, "12345.5"},
      {24692, "24692"},
      {-0.75L, "-0.75"},
      {0.0009765625L, "0.0009765625"},                     // 2^-10
      {0.0001220703125L, "0.0001220703125"},               // 2^-13: above 10^-4
      {0.00006103515625L, "6.103515625e-05"},              // 2^-14: below it
      {99999999999999999.5L, "99999999999999999.5"},       // 18 digits
      {999999999999999999.5L, "999999999999999999.5"},     // 19: the general path
      {999999999999999999.0L, "999999999999999999"},       // 18 digits, whole
      {1000000000000000000.0L, "1000000000000000000"},     // 19, whole
      {4611686018427387904.5L, "4611686018427387904.5"},   // 2^62 + 1/2: the general path
      {1.0L / 1099511627776, "9.094947017729282379e-13"},  // 2^-40
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestNumberText(c.value), c.text);
}

// Random binary fractions: each text reads back bit for bit, and with one significant digit
// less the general form no longer does.
TEST(ShortestNumberText, BinaryFractionsAreShortestAndReadBack) {
  uint64_t state = 88172645463325252ULL;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    const uint64_t n = next() >> (next() % 64);
    const int j = static_cast<int>(next() % 40);
    const Real v = std::ldexp(static_cast<Real>(n), -j) * ((i & 1) != 0 ? -1 : 1);
    const std::string text = ShortestNumberText(v);
    const std::optional<Real> back = ReadSignedNumber(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_TRUE(SameBits(*back, v)) << text;
    int digits = 0;
    for (std::size_t k = 0; k < text.size() && text[k] != 'e'; ++k) {
      if (text[k] >= '0' && text[k] <= '9' && (digits > 0 || text[k] != '0')) ++digits;
    }
    if (digits > 1 && text.find('.') != std::string::npos) {
      char shorter[5000];
      std::snprintf(shorter, sizeof shorter, "%.*Lg", digits - 1, std::fabs(v));
      const std::optional<Real> read = ReadSignedNumber(shorter);
      EXPECT_FALSE(read.has_value() && *read == std::fabs(v)) << text << " " << shorter;
    }
  }
}

TEST(ShortestNumberText, NonFiniteValuesHaveNoNumberText) {
  EXPECT_EQ(ShortestNumberText(std::numeric_limits<Real>::infinity()), "ERROR");
  EXPECT_EQ(ShortestNumberText(std::numeric_limits<Real>::quiet_NaN()), "ERROR");
}

TEST(ReadSignedNumber, TakesTheScannerFormsOnly) {
  const struct {
    const char* text;
    bool number;
    Real value;
  } cases[] = {
      {"12", true, 12},       {"-0.5", true, -0.5L}, {"+.5", true, 0.5L},  {"1.5E3", true, 1500},
      {"3.e-4", true, 3e-4L}, {"1e+2", true, 100},   {"", false, 0},       {"-", false, 0},
      {" 12", false, 0},      {"12 ", false, 0},     {"1,5", false, 0},    {"--1", false, 0},
      {"1.2.3", false, 0},    {"1e", false, 0},      {"1e5000", false, 0}, {"0x10", false, 0},
      {"12a", false, 0},      {".", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<Real> read = ReadSignedNumber(c.text);
    EXPECT_EQ(read.has_value(), c.number) << c.text;
    if (c.number && read) {
      EXPECT_EQ(*read, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace quorex
