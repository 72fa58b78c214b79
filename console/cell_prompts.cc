#include "console/cell_prompts.h"

#include <cstddef>

#include "console/base/text_conv.h"

namespace quorex {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CellName ParseCellName(std::string_view text, int start, uint16_t maxColumn, uint16_t maxRow) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  const std::size_t first = static_cast<std::size_t>(start) - 1;
  std::size_t i = first;
  while (i < text.size() && IsLetter(text[i])) ++i;
  const uint16_t col = ColumnOfLetters(text.substr(first, i - first), maxColumn);
  if (col == 0) return {};
  const std::size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const uint16_t row = RowOfDigits(text.substr(digits, i - digits), maxRow);
  if (row == 0) return {};
  return {true, {col, row}, static_cast<int>(i - first)};
}

}  // namespace quorex
