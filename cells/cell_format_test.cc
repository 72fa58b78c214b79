#include "cells/cell_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace quorex {
namespace {

TEST(CellFormatTest, FieldsOfTheByte) {
  const CellFormat f(0x62);
  EXPECT_EQ(f.decimals(), 2);
  EXPECT_EQ(f.justify(), JustifyRight);
  EXPECT_TRUE(f.dollar());
  EXPECT_FALSE(f.commas());
  EXPECT_EQ(CellFormat::Of(2, JustifyRight, true, false), f);
  EXPECT_EQ(CellFormat::Of(15, 3, true, true).byte, 0xFF);
}

TEST(CellFormatTest, DecimalTextRoundsTheExactValue) {
  struct Case {
    Real value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2, 4, "2.0000"},
      {1234.5L, 4, "1234.5000"},
      {-2.5L, 0, "-2"},
      {0.125L, 2, "0.12"},
      {0.375L, 2, "0.38"},
      {1.005L, 2, "1.00"},
      {-0.00001L, 4, "0.0000"},
      {-0.0L, 2, "0.00"},
      {123, 0, "123"},
      {-7.25L, 8, "-7.25000000"},
      {1e20L, 0, "100000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalText(c.value, c.decimals), c.text) << c.text;
  }
}

TEST(CellFormatTest, SeparatorsBetweenGroupsOfThreeIntegerDigits) {
  struct Case {
    Real value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1234567.891L, 2, "1,234,567.89"},
      {1234567.891L, 0, "1,234,568"},
      {12345, 0, "12,345"},
      {1234, 0, "1,234"},
      {123, 0, "123"},
      {-123.45L, 2, "-123.45"},
      {-1234.5L, 2, "-1,234.50"},
      {-123456, 0, "-123,456"},
      {0.5L, 3, "0.500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueText(c.value, CellFormat::Of(c.decimals, JustifyRight, false, true)), c.text);
  }
  EXPECT_EQ(ValueText(1234.5L, NumberFormat), "1234.5000");
  EXPECT_EQ(ValueText(1234.5L, CellFormat(0x62)), "1234.50");  // the prefix is not in it
}

// A number too long for fixed-point text keeps every bit in mantissa-and-exponent form, which
// the formula scanner reads back (digits, '.', then E, a sign and up to 4 digits).
TEST(CellFormatTest, HugeValuesStayShortAndReadBackUnchanged) {
  const Real values[] = {1e300L, -1.0L / 3 * 1e260L, std::numeric_limits<Real>::max(),
                         9.87654321e4000L};
  for (Real v : values) {
    for (int d : {0, 8, 15}) {
      const std::string text = DecimalText(v, d);
      ASSERT_LE(text.size(), 255u);
      EXPECT_EQ(std::strtold(text.c_str(), nullptr), v) << text;
      EXPECT_NE(text.find('E'), std::string::npos) << text;
    }
    const std::string withCommas = ValueText(v, CellFormat::Of(2, JustifyRight, false, true));
    EXPECT_LE(withCommas.size(), 255u);
    EXPECT_EQ(std::strtold(withCommas.c_str(), nullptr), v) << withCommas;
  }
  // Up to 255 characters the fixed-point text stays.
  const std::string fixed = DecimalText(1e240L, 8);
  EXPECT_EQ(fixed.size(), 250u);
  EXPECT_EQ(std::strtold(fixed.c_str(), nullptr), 1e240L);
  // Separators that would pass 255 characters give the exponent form as well.
  EXPECT_NE(ValueText(1e200L, CellFormat::Of(0, 0, false, true)).find('E'), std::string::npos);
}

TEST(CellFormatTest, JustifyTextFitsExactly) {
  EXPECT_EQ(JustifyText("abcd", 9, JustifyCentre), "  abcd   ");
  EXPECT_EQ(JustifyText("ERROR", 10, JustifyCentre), "  ERROR   ");
  EXPECT_EQ(JustifyText("ERROR", 3, JustifyCentre), "ERR");
  EXPECT_EQ(JustifyText("2.0000", 10, JustifyRight), "    2.0000");
  EXPECT_EQ(JustifyText("12345.6789", 6, JustifyRight), "12345.");
  EXPECT_EQ(JustifyText("ab", 4, JustifyLeft), "ab  ");
  EXPECT_EQ(JustifyText("ab", 4, 3), "ab  ");  // only a damaged file gives 3: left
}

}  // namespace
}  // namespace quorex

namespace quorex {
namespace {

// Justification 3 with a style number shows a serial as a date or time; the other bits do not
// matter to it, and a style number past the last shows the number as before.
TEST(CellFormatTest, DateFormatsShowSerials) {
  EXPECT_TRUE(CellFormat(0x30).isDate());
  EXPECT_EQ(CellFormat::Date(4).byte, 0x34);
  EXPECT_FALSE(CellFormat(0x37).isDate());
  EXPECT_FALSE(CellFormat(0x24).isDate());
  EXPECT_EQ(ValueText(46381, CellFormat(0x30)), "2026-12-25");
  EXPECT_EQ(ValueText(46381.5, CellFormat(0x31)), "25/12/2026");
  EXPECT_EQ(ValueText(46381.5, CellFormat(0x32)), "12/25/2026");
  EXPECT_EQ(ValueText(46381.5, CellFormat(0x33)), "25.12.2026");
  EXPECT_EQ(ValueText(0.5, CellFormat(0x34)), "12:00:00");
  EXPECT_EQ(ValueText(46381.25, CellFormat(0x35)), "2026-12-25 06:00");
  EXPECT_EQ(ValueText(0.75, CellFormat(0x36)), "18:00");
  EXPECT_EQ(ValueText(1e9, CellFormat(0x30)), "1000000000");  // no date
  EXPECT_EQ(ValueText(2.5, CellFormat(0x38)), "2.50000000");   // as before
  EXPECT_EQ(JustifyText(ValueText(46381, CellFormat(0x30)), 12, 3), "2026-12-25  ");
}

}  // namespace
}  // namespace quorex
