/*
 * Pins the error numbers to their exact message texts, and the empty result just outside them.
 */
#include "formula/syntax_error.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(SyntaxErrorTest, MessagesByError) {
  const char* messages[] = {
      "Parser stack overflow",
      "Bad cell range",
      "Expected expression",
      "Expected operator",
      "Expected open paren",
      "Expected cell",
      "Expected operator or closed paren",
  };
  // The array has no entry for None, so error 1 is at index 0.
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(SyntaxErrorMessage(static_cast<SyntaxError>(n)), messages[n - 1]);
  }
  EXPECT_EQ(SyntaxErrorMessage(SyntaxError::None), "");
  EXPECT_EQ(SyntaxErrorMessage(SyntaxError::ArgumentCount), "Wrong number of arguments");
  // One past the last entry, this takes the bounds check's fallback.
  EXPECT_EQ(SyntaxErrorMessage(static_cast<SyntaxError>(9)), "");
}

}  // namespace
}  // namespace quorex
