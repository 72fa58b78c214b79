/*
 * Checks the text search behind Find at three levels: the substring match that folds letters, the
 * quick number text against the general conversion, and the walk over a small sheet. The sheet
 * tests share six cells, entered anew before each test. A search without a match reads as "none",
 * so one string comparison covers both outcomes.
 */
#include "sheet/cell_find.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/text_conv.h"
#include "cells/cell_format.h"
#include "sheet/spreadsheet.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

TEST(ContainsIgnoringCaseTest, LettersMatchInEitherCase) {
  struct Case {
    const char* text;
    const char* needle;
    bool found;
  };
  // '[' and '{' differ by 0x20, just as 'X' and 'x' do: a fold that ignored that bit in every
  // character would wrongly match the last case.
  const Case cases[] = {
      {"Hello World", "world", true}, {"Hello World", "O W", true}, {"abc", "", true},
      {"abc", "abcd", false},         {"abc", "bd", false},         {"", "a", false},
      {"[x]", "{X}", false},  // only letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsIgnoringCase(c.text, c.needle), c.found) << c.text << " / " << c.needle;
  }
}

TEST(FindNumberTextTest, GivesValueTextsBytes) {
  std::mt19937_64 random(11);
  // At four decimals -0.00004 rounds to zero, while -0.00005 lies about halfway to the next step.
  std::vector<Real> values = {0,         -0.0L,     0.5L,    2.5L,
                              -0.00004L, -0.00005L, 1e12L,   1099511627776.0L,
                              0.1L,      1.0L / 3,  -2.675L, 123456789.125L};
  for (int i = 0; i < 20000; ++i) {
    // A 53-bit integer divided by up to 2^59 gives sizes from just under 2^53 down to tiny
    // fractions.
    const Real magnitude =
        std::ldexp(static_cast<Real>(random() >> 11), -static_cast<int>(random() % 60));
    values.push_back(random() % 2 ? magnitude : -magnitude);
    // Eighths from -125000 to 125000 are exact in binary, so 0.125 is a true tie at two decimals.
    // The cast comes before the subtraction because unsigned values would wrap below zero.
    values.push_back(static_cast<Real>(static_cast<int64_t>(random() % 2000001) - 1000000) / 8);
  }
  for (const Real value : values) {
    for (const uint8_t format : {0x00, 0x04, 0x24, 0x28, 0x0F, 0xA2, 0x41}) {
      ASSERT_EQ(FindNumberText(value, CellFormat{format}), ValueText(value, CellFormat{format}))
          << static_cast<double>(value) << " format " << int{format};
    }
  }
}

class FindTest : public SheetFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Enter("B1", "'Apples"));
    ASSERT_TRUE(Enter("A2", "1234.5"));
    // A2 is entered first, so that the formula has its 1234.5 to double into 2469.
    ASSERT_TRUE(Enter("C2", "+A2*2"));
    ASSERT_TRUE(Enter("A3", "\\="));
    ASSERT_TRUE(Enter("D4", "'green apples"));
    ASSERT_TRUE(Enter("E5", "+1/0"));
  }
  std::string Next(const char* from, const char* needle) {
    const std::optional<CellPos> found = FindNext(sheet, At(from), needle);
    return found.has_value() ? ColumnLetters(found->col) + RowText(found->row) : "none";
  }
};

TEST_F(FindTest, TheNextMatchRowByRowAfterTheCursorRoundToTheStart) {
  struct Case {
    const char* from;
    const char* needle;
    const char* found;
  };
  const Case cases[] = {
      {"A1", "apples", "B1"},  // the cursor's own cell comes last
      {"B1", "APPLES", "D4"},  // the label without its apostrophe, either case
      {"D4", "apples", "B1"},  // round to the start
      {"A4", "apples", "D4"},  // later in the same row
      {"B1", "2469", "C2"},    // a formula's result as shown: 2469.0000
      {"A1", "1234.5000", "A2"},
      {"A1", "==", "A3"},  // a repeat cell shows its character across
                           // the column
      {"A1", "error", "E5"},
      {"A1", "pears", "none"},
      {"A1", "", "none"},
      {"A1", "A2*2", "none"},  // formula texts only while formulas are shown
  };
  for (const Case& c : cases) EXPECT_EQ(Next(c.from, c.needle), c.found) << c.needle;
}

TEST_F(FindTest, FormulaDisplayAndFormatsChangeWhatIsShown) {
  sheet.formulaDisplay = !sheet.formulaDisplay;
  sheet.RefreshFormulaSpans();
  EXPECT_EQ(Next("A1", "a2*2"), "C2");
  // C2 now shows its formula, and A2 alone shows 1234.5000.
  EXPECT_EQ(Next("A1", "2469"), "none");
  EXPECT_EQ(Next("A1", "error"), "E5");  // 1/0 without a reference is a number: an error value
  sheet.formulaDisplay = !sheet.formulaDisplay;
  sheet.RefreshFormulaSpans();
  ASSERT_TRUE(sheet.SetFormat(Block{At("A2"), At("A2")}, CellFormat{0x80 | 0x20 | 1}));
  EXPECT_EQ(Next("A1", "1,234.5"), "A2");
  EXPECT_EQ(Next("A1", "1234.5000"), "none");
}

}  // namespace
}  // namespace quorex
