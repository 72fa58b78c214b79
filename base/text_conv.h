// The text conversions of the whole program: numbers to text, column numbers to column
// letters and back, row digits to row numbers, upper-casing, and fitting a text into a field.
// Short texts are std::string values of at most 255 characters; a count n runs from 0 to 255.
// None of these fail: out-of-range input gives the stated 0 result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorex {

// Decimal digits, a '-' in front of negative values, no blanks.
std::string NumberText(int32_t value);
// Decimal digits of a row number.
std::string RowText(uint16_t row);
// Every a-z upper-cased; other characters unchanged.
std::string UpperText(std::string_view text);
// n copies of the character.
std::string RepeatChar(int n, char c);
// The first n characters (the text itself when shorter).
std::string CutText(std::string_view text, int n);
// Exactly n characters: the text cut to n, or extended to n with the character.
std::string FillText(std::string_view text, char c, int n);
// FillText with blanks.
std::string LeftText(std::string_view text, int n);
// (n - length) div 2 blanks, the text, blanks up to n; a longer text gives its first n.
std::string CentreText(std::string_view text, int n);
// The text cut to n, with blanks in front up to n characters.
std::string RightText(std::string_view text, int n);

// Column letters of a column number (1 = A, 26 = Z, 27 = AA, ..., 65535 = CRXO); column 1
// or more.
std::string ColumnLetters(uint16_t column);
// The column a text of letters names (case ignored), or 0 when the text is empty, holds
// anything but letters, or names a column past `max`.
uint16_t ColumnOfLetters(std::string_view text, uint16_t max);
// The row a decimal text names, or 0 when the text is empty, does not convert, or gives a
// value below 1 or past `max`.
uint16_t RowOfDigits(std::string_view text, uint16_t max);

}  // namespace quorex
