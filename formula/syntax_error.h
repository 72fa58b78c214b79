// The formula parser's syntax errors and their messages: what a text that does not parse
// comes back with, for the caller that owns the screen to show.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorex {

// The syntax errors, numbered 1 to 7 (the error actions of the parse tables name them), and
// those of the extended language from 8 on.
enum class SyntaxError : uint8_t {
  None = 0,
  StackOverflow = 1,                 // "Parser stack overflow"
  BadCellRange = 2,                  // "Bad cell range"
  ExpectedExpression = 3,            // "Expected expression"
  ExpectedOperator = 4,              // "Expected operator"
  ExpectedOpenParen = 5,             // "Expected open paren"
  ExpectedCell = 6,                  // "Expected cell"
  ExpectedOperatorOrCloseParen = 7,  // "Expected operator or closed paren"
  ArgumentCount = 8,                 // "Wrong number of arguments"
};

// The message of a syntax error; empty for None.
std::string_view SyntaxErrorMessage(SyntaxError error);

}  // namespace quorex
