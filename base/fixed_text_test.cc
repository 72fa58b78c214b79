/*
 * Checks that texts are cut at the 255-character capacity and that numbers and padded fields come
 * out exactly.
 */
#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorex {
namespace {

TEST(FixedTextTest, AppendsUpToARowAndCutsTheRest) {
  FixedText text("Out of memory");
  text.Append(". ").Append("Press ESC.");
  EXPECT_EQ(text.view(), "Out of memory. Press ESC.");
  text.Append(300, 'x');
  EXPECT_EQ(text.size(), FixedText::Capacity);
  // The pieces before make 13 + 2 + 10 = 25 characters, so 230 of the 300 fit.
  EXPECT_EQ(text.view().substr(25), std::string(230, 'x'));
  text.Append("more");
  EXPECT_EQ(text.size(), FixedText::Capacity);
}

TEST(FixedTextTest, Numbers) {
  EXPECT_EQ(FixedText().AppendNumber(0).view(), "0");
  EXPECT_EQ(FixedText("from ").AppendNumber(-2147483648).view(), "from -2147483648");
}

TEST(FixedTextTest, FieldsOfAGivenWidth) {
  // Of the 5 blanks, 5 div 2 = 2 go in front and 3 behind.
  EXPECT_EQ(CentredText("ab", 7).view(), "  ab   ");
  EXPECT_EQ(CentredText("abcdef", 3).view(), "abc");
  EXPECT_EQ(FilledText("ab", '.', 4).view(), "ab..");
  EXPECT_EQ(FilledText("abcdef", '.', 2).view(), "ab");
  EXPECT_EQ(FilledText("ab", '.', 300).size(), 255u);
  EXPECT_EQ(CentredText("ab", -1).size(), 0u);
}

}  // namespace
}  // namespace quorex
