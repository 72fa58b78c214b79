#include "formula/decimal_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

namespace quorex {
namespace {

// The reference reading: the C library's conversion of the same text (tests run in the C
// locale, where '.' is the decimal point).
Real Reference(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

struct Case {
  const char* text;
  bool ok;
  Real value;
};

TEST(NumberTokenEndTest, TakesWhatTheScannerTakes) {
  struct Extent {
    const char* text;
    std::size_t start;
    std::size_t end;
  };
  const Extent cases[] = {
      {"12+1", 0, 2}, {"1.5E2*3", 0, 5}, {"1e+2", 0, 4},  {"2E-12345", 0, 7},
      {"1E", 0, 2},   {"1E+", 0, 3},     {"1.2.3", 0, 5}, {"1..5", 0, 4},
      {".5.5", 0, 2}, {".E5", 0, 0},     {".", 0, 0},     {"A1.5", 2, 4},
      {"x", 0, 0},    {"7", 1, 1},       {"3.E1", 0, 4},  {"5..E5", 0, 5},
  };
  for (const Extent& c : cases) {
    EXPECT_EQ(NumberTokenEnd(c.text, c.start), c.end) << c.text;
  }
}

TEST(ReadDecimalTest, ConvertsOrRejects) {
  const Case cases[] = {
      {"12", true, 12},
      {".5", true, 0.5L},
      {"1.5E2", true, 150},
      {"1e+2", true, 100},
      {"2E-1", true, 0.2L},
      {"3.", true, 3},
      {"3.E1", true, 30},
      {"0", true, 0},
      {"000.000", true, 0},
      {"0E9999", true, 0},
      {"007", true, 7},
      {"1E-9999", true, 0},            // below the smallest real: the nearest, 0
      {"1E4932", true, 1E4932L},       // just inside the range
      {"1.2.3", false, 0},             // two points
      {"..5", false, 0},               // two points
      {".", false, 0},                 // no digits
      {"1E", false, 0},                // exponent without digits
      {"1E+", false, 0},               // sign without digits
      {"1E-x", false, 0},              // not a digit
      {"2E4932", false, 0},            // beyond the range
      {"99999999999E4930", false, 0},  // beyond the range through the mantissa
      {"1x", false, 0},                // a stray character
  };
  for (const Case& c : cases) {
    const std::optional<Real> value = ReadDecimal(c.text);
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    EXPECT_EQ(value.value_or(0), c.value) << c.text;
  }
}

TEST(ReadDecimalTest, RoundsLikeTheLibraryConversion) {
  // Short texts take the exact fast path, long ones the copied path; both must give the
  // correctly rounded value.
  const char* texts[] = {
      "0.1",
      "0.3",
      "123456789.123456789",
      "9999999999999999999",   // 19 digits, the longest exact mantissa
      "18446744073709551615",  // 20 digits
      "1E27",
      "1E28",
      "1.7976931348623157E308",
      "4.9406564584124654E-324",
      "3.36210314311209350626E-4932",
      "0.000000000000000000000000000001",
      "1000000000000000000000000000000000000000",
      "123456789012345678901234567890123456789012345678901234567890",
  };
  for (const char* text : texts) {
    const std::optional<Real> value = ReadDecimal(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(*value, Reference(text)) << text;
  }
}

TEST(ReadDecimalTest, LongRunsKeepTheirMagnitudeAndRounding) {
  // 300 digits: more than the copied digits, so a sticky digit stands for the rest.
  const std::string ones(300, '1');
  EXPECT_EQ(ReadDecimal(ones), Reference(ones));
  const std::string fraction = "0." + std::string(400, '0') + "25";
  EXPECT_EQ(ReadDecimal(fraction), Reference(fraction));
  // 2^64 + 1 lies halfway between two reals and rounds to the even one, 2^64; a last digit far
  // past the copied ones lifts it just above halfway, so it rounds up to 2^64 + 2.
  const std::string halfway = "18446744073709551617";
  EXPECT_EQ(ReadDecimal(halfway), 18446744073709551616.0L);
  const std::string above = halfway + "." + std::string(250, '0') + "1";
  EXPECT_EQ(ReadDecimal(above), 18446744073709551618.0L);
}

TEST(ReadDecimalTest, AgreesWithTheLibraryOnRandomTexts) {
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int digits = 1 + static_cast<int>(random() % 24);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2) {
      text += 'E';
      const int sign = static_cast<int>(random() % 3);
      if (sign == 1) text += '-';
      if (sign == 2) text += '+';
      text += std::to_string(random() % 60);
    }
    const std::optional<Real> value = ReadDecimal(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(*value, Reference(text)) << text;
  }
}

}  // namespace
}  // namespace quorex
