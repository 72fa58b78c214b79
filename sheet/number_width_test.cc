#include "sheet/number_width.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cells/cell_format.h"

namespace quorex {
namespace {

int ShownWidth(Real value, CellFormat format) {
  return static_cast<int>(ValueText(value, format).size()) + (format.dollar() ? 3 : 0);
}

// The bound must never be below the real width, or a result that runs over its neighbours
// would be taken as fitting.
TEST(NumberWidthBound, NeverBelowTheShownWidth) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-12, 30);
  const Real edges[] = {
      0,        -0.0L,     0.5L,  -0.5L,        9.5L,          9.49999L,        99.995L,
      -99.995L, 999.9999L, 1e15L, 123456789.0L, -987654321.5L, 9.999999999e26L, 1e27L,
      1e300L,   -1e-9L};
  for (int format = 0; format < 256; ++format) {
    const CellFormat f(static_cast<uint8_t>(format));
    for (const Real value : edges) {
      EXPECT_GE(NumberWidthBound(value, f), ShownWidth(value, f)) << value << " " << format;
    }
    for (int i = 0; i < 200; ++i) {
      const Real value = mantissa(random) * std::pow(10.0L, exponent(random));
      EXPECT_GE(NumberWidthBound(value, f), ShownWidth(value, f)) << value << " " << format;
    }
  }
}

TEST(NumberWidthBound, ExactForPlainNumbers) {
  EXPECT_EQ(NumberWidthBound(2, CellFormat(0x24)), 6);         // 2.0000
  EXPECT_EQ(NumberWidthBound(-1234.5L, CellFormat(0xA2)), 9);  // -1,234.50
  EXPECT_EQ(NumberWidthBound(1234.5L, CellFormat(0x62)), 10);  //  $ 1234.50
  EXPECT_GT(NumberWidthBound(std::numeric_limits<Real>::infinity(), CellFormat(0x24)), 255);
}

// Where it answers, the exact width must be the shown width itself: recalculation takes it for
// the text's length when it works out how far a result runs over.
TEST(NumberWidthExact, EqualsTheShownWidthWhereItAnswers) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-6, 20);
  const Real edges[] = {0,         -0.0L, 0.5L,     -0.5L,          -1,
                        1,         9.5L,  9.49999L, 99.995L,        -99.995L,
                        999.9999L, 1e15L, -1e15L,   123456789.0L,   -987654321.5L,
                        1e17L,     1e18L, -1e-9L,   9.99999999999L, 99999.99995L,
                        1000,      -1000, 100001,   -99999,         0.00005L,
                        -1.00005L};
  int answered = 0;
  for (int format = 0; format < 256; ++format) {
    const CellFormat f(static_cast<uint8_t>(format));
    for (const Real value : edges) {
      const int width = NumberWidthExact(value, f);
      if (width >= 0) {
        ++answered;
        EXPECT_EQ(width, ShownWidth(value, f)) << value << " " << format;
      }
    }
    for (int i = 0; i < 200; ++i) {
      const Real value = mantissa(random) * std::pow(10.0L, exponent(random));
      const int width = NumberWidthExact(value, f);
      if (width >= 0) {
        ++answered;
        EXPECT_EQ(width, ShownWidth(value, f)) << value << " " << format;
      }
    }
  }
  EXPECT_GT(answered, 256 * 150);  // it answers for most plain numbers
  EXPECT_EQ(NumberWidthExact(std::numeric_limits<Real>::infinity(), CellFormat(0x24)), -1);
  EXPECT_EQ(NumberWidthExact(1e19L, CellFormat(0x24)), -1);
}

}  // namespace
}  // namespace quorex
