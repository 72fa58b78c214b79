/*
 * Converts numbers and cell positions to and from text, and fits texts into fields of at most 255
 * characters. The field functions clamp a count before it becomes an unsigned size, or pass it on
 * to the helpers of base/fixed_text.h. Both parsers can return 0 for rejected input because
 * columns and rows count from 1.
 */
#include "base/text_conv.h"

#include <algorithm>

#include "base/fixed_text.h"

namespace quorex {
namespace {

// Counts are clamped to the 0..255 range of a short text.
int Clamp(int n) { return std::clamp(n, 0, 255); }

}  // namespace

std::string NumberText(int32_t value) { return std::to_string(value); }

std::string RowText(uint16_t row) { return std::to_string(row); }

FixedText UpperText(std::string_view text) {
  FixedText out(text);
  std::string_view view = out;
  FixedText upper;
  for (char c : view) upper.Append(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return upper;
}

FixedText RepeatChar(int n, char c) {
  FixedText out;
  out.Append(static_cast<std::size_t>(Clamp(n)), c);
  return out;
}

// Clamping comes before the cast: a count of -1 would otherwise become a huge size and keep the
// whole text.
FixedText CutText(std::string_view text, int n) {
  return FixedText(text.substr(0, static_cast<std::size_t>(Clamp(n))));
}

FixedText FillText(std::string_view text, char c, int n) { return FilledText(text, c, n); }

FixedText LeftText(std::string_view text, int n) { return FillText(text, ' ', n); }

FixedText CentreText(std::string_view text, int n) { return CentredText(text, n); }

FixedText RightText(std::string_view text, int n) {
  n = Clamp(n);
  const std::string_view cut = text.substr(0, std::min(text.size(), static_cast<std::size_t>(n)));
  FixedText out;
  out.Append(static_cast<std::size_t>(n) - cut.size(), ' ');
  out.Append(cut);
  return out;
}

// There is no zero digit, so each place first subtracts the number of the first column that has it
// (27, 703, 18279). 65535 gives 47256 / 17576 = 2, C, then 17, 23 and 14: R, X, O.
std::string ColumnLetters(uint16_t column) {
  const unsigned n = column == 0 ? 1 : column;
  std::string out;
  if (n > 18278) out += static_cast<char>('A' + (n - 18279) / 17576);
  if (n > 702) out += static_cast<char>('A' + ((n - 703) % 17576) / 676);
  if (n > 26) out += static_cast<char>('A' + ((n - 27) % 676) / 26);
  out += static_cast<char>('A' + (n - 1) % 26);
  return out;
}

uint16_t ColumnOfLetters(std::string_view text, uint16_t max) {
  // Five letters already name at least column 475255, past any 16-bit max; the length limit keeps
  // value from overflowing.
  if (text.empty() || text.size() > 5) return 0;
  unsigned long value = 0;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    value = value * 26 + static_cast<unsigned long>(c - 'A' + 1);
  }
  return value > max ? 0 : static_cast<uint16_t>(value);
}

uint16_t RowOfDigits(std::string_view text, uint16_t max) {
  if (text.empty()) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return 0;
  unsigned long value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    // Tested after each digit, so a long digit string is refused before a 64-bit value can wrap.
    if (value > 0xFFFFFFFFul) return 0;
  }
  if (negative || value < 1 || value > max) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace quorex
