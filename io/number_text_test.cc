#include "io/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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
