/*
 * Checks the text conversions at the values where their results change shape: where a column gains
 * a letter, at the limit passed as max, and where a text is longer or shorter than its field. The
 * last test covers the helpers of base/utility.h.
 */
#include "base/text_conv.h"

#include <gtest/gtest.h>

#include "base/utility.h"

namespace quorex {
namespace {

TEST(ColumnLettersTest, RoundTripsAcrossLetterCountBoundaries) {
  const struct {
    uint16_t column;
    const char* letters;
  } cases[] = {{1, "A"},     {26, "Z"},     {27, "AA"},      {52, "AZ"},
               {53, "BA"},   {702, "ZZ"},   {703, "AAA"},    {18278, "ZZZ"},
               {18279, "AAAA"}, {65535, "CRXO"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnLetters(c.column), c.letters) << c.column;
    EXPECT_EQ(ColumnOfLetters(c.letters, 65535), c.column) << c.letters;
  }
}

TEST(ColumnOfLettersTest, RejectsWhatNamesNoColumn) {
  // CV is 3 * 26 + 22 = 100, exactly the limit, so CW is the first column refused.
  EXPECT_EQ(ColumnOfLetters("cv", 100), 100);
  EXPECT_EQ(ColumnOfLetters("CW", 100), 0);
  EXPECT_EQ(ColumnOfLetters("A1", 100), 0);
  EXPECT_EQ(ColumnOfLetters("", 100), 0);
  // Five letters pass the length check; the value 494265 is then refused by max. The twenty
  // letters below fail on length alone.
  EXPECT_EQ(ColumnOfLetters("ABCDE", 65535), 0);
  EXPECT_EQ(ColumnOfLetters("ABCDEFGHIJKLMNOPQRST", 65535), 0);
}

TEST(RowOfDigitsTest, AcceptsOnlyRowsInRange) {
  EXPECT_EQ(RowOfDigits("007", 10), 7);
  EXPECT_EQ(RowOfDigits("0", 10), 0);
  EXPECT_EQ(RowOfDigits("11", 10), 0);
  EXPECT_EQ(RowOfDigits("", 10), 0);
  EXPECT_EQ(RowOfDigits("1x", 10), 0);
  // The tenth digit takes the value past 32 bits, which ends the loop early.
  EXPECT_EQ(RowOfDigits("99999999999", 65535), 0);
  EXPECT_EQ(RowOfDigits("65535", 65535), 65535);
}

TEST(FieldFittingTest, CutsFillsAndCentres) {
  // Three blanks are left over: 3 / 2 = 1 goes in front and the odd one behind.
  EXPECT_EQ(CentreText("AB", 5), " AB  ");
  EXPECT_EQ(CentreText("ABCDEF", 4), "ABCD");
  EXPECT_EQ(RightText("12345", 3), "123");
  EXPECT_EQ(RightText("7", 3), "  7");
  EXPECT_EQ(LeftText("ab", 4), "ab  ");
  EXPECT_EQ(FillText("abc", '-', 2), "ab");
  EXPECT_EQ(FillText("a", '-', 3), "a--");
  EXPECT_EQ(CutText("abc", 0), "");
  EXPECT_EQ(RepeatChar(3, '='), "===");
  EXPECT_EQ(UpperText("aZ1b"), "AZ1B");
  EXPECT_EQ(NumberText(-42), "-42");
  EXPECT_EQ(RowText(65535), "65535");
}

TEST(UtilityTest, MinMaxAndBytes) {
  EXPECT_EQ(Min(3, -2), -2);
  EXPECT_EQ(Max(3, -2), 3);
  EXPECT_TRUE(BytesEqual("ab", "ac", 1));
  EXPECT_FALSE(BytesEqual("ab", "ac", 2));
  EXPECT_TRUE(BytesEqual(nullptr, nullptr, 0));
  EXPECT_TRUE(FileExists("/"));
  // No entry has this literal name, so the answer comes from the wildcard search.
  EXPECT_TRUE(FileExists("/proc/self/stat*"));
  EXPECT_FALSE(FileExists("/no/such/path/at/all"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace quorex
