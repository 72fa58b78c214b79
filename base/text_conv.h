// The text conversions of the whole program: numbers to text, column numbers to column
// letters and back, row digits to row numbers, upper-casing, and fitting a text into a field.
// Short texts of at most 255 characters: the fitted texts are FixedText values (storage of
// their own, base/fixed_text.h), the number and letter texts std::string values short enough
// never to need storage beyond the string itself; a count n runs from 0 to 255. None of
// these fail and none asks for memory: out-of-range input gives the stated 0 result, and a
// text longer than 255 characters is cut to 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_text.h"

namespace quorex {

// Decimal digits, a '-' in front of negative values, no blanks.
std::string NumberText(int32_t value);
// Decimal digits of a row number.
std::string RowText(uint16_t row);
// Every a-z upper-cased; other characters unchanged.
FixedText UpperText(std::string_view text);
// n copies of the character.
FixedText RepeatChar(int n, char c);
// The first n characters (the text itself when shorter).
FixedText CutText(std::string_view text, int n);
// Exactly n characters: the text cut to n, or extended to n with the character.
FixedText FillText(std::string_view text, char c, int n);
// FillText with blanks.
FixedText LeftText(std::string_view text, int n);
// (n - length) div 2 blanks, the text, blanks up to n; a longer text gives its first n.
FixedText CentreText(std::string_view text, int n);
// The text cut to n, with blanks in front up to n characters.
FixedText RightText(std::string_view text, int n);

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
