// The walk keeps one index i (from 1) into the text; everything before i is final. At each
// step it either skips a number token whole (digits, points and an exponent, as the formula
// scanner reads them), rewrites one reference and moves past it, or moves on one character.
#include "formula/reference_shift.h"

#include <string>

#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "base/text_conv.h"
#include "console/cell_prompts.h"
#include "formula/decimal_number.h"

namespace quorex {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Puts `part` in the place of the `oldLength` characters at pos, growing the text with blanks
// first when the new part is longer. False, with the text unchanged, when it cannot grow.
bool Rewrite(TextBuffer& text, int pos, int oldLength, std::string_view part) {
  const int newLength = static_cast<int>(part.size());
  if (newLength > oldLength) {
    if (!text.Insert(std::string(static_cast<std::size_t>(newLength - oldLength), ' '), pos)) {
      return false;
    }
  } else if (newLength < oldLength) {
    text.Delete(pos, oldLength - newLength);
  }
  for (int k = 0; k < newLength; ++k) text.SetChar(pos + k, part[static_cast<std::size_t>(k)]);
  return true;
}

bool Shift(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow, bool columns) {
  int i = 1;
  while (i <= text.Length()) {
    const std::string_view s = text.View();
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const char c = s[at];
    if (IsDigit(c) || c == '.') {
      if (c == '.' && at + 1 < s.size() && s[at + 1] == '.') {
        i += 2;  // a range
        continue;
      }
      const std::size_t end = NumberTokenEnd(s, at);
      i = end == at ? i + 1 : static_cast<int>(end) + 1;
      continue;
    }
    const CellName name = ParseCellName(s, i, maxColumn, maxRow);
    if (!name.ok) {
      ++i;
      continue;
    }
    int letters = 0;
    while (IsLetter(s[at + static_cast<std::size_t>(letters)])) ++letters;

    const int64_t moved = (columns ? name.pos.col : name.pos.row) + static_cast<int64_t>(delta);
    const int64_t limit = columns ? maxColumn : maxRow;
    int oldPos, oldLength;
    std::string part;
    if (moved < 1 || moved > limit) {
      oldPos = i;
      oldLength = name.length;
      part = OffSheetReference;
    } else if (columns) {
      oldPos = i;
      oldLength = letters;
      part = ColumnLetters(static_cast<uint16_t>(moved));
    } else {
      oldPos = i + letters;
      oldLength = name.length - letters;
      part = RowText(static_cast<uint16_t>(moved));
    }
    if (!Rewrite(text, oldPos, oldLength, part)) return false;
    i += name.length + static_cast<int>(part.size()) - oldLength;
  }
  return true;
}

}  // namespace

bool ShiftColumns(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow) {
  return Shift(text, delta, maxColumn, maxRow, true);
}

bool ShiftRows(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow) {
  return Shift(text, delta, maxColumn, maxRow, false);
}

bool ShiftColumns(FormulaCell& cell, int32_t delta, uint16_t maxColumn, uint16_t maxRow) {
  return ShiftColumns(cell.FormulaText(), delta, maxColumn, maxRow);
}

bool ShiftRows(FormulaCell& cell, int32_t delta, uint16_t maxColumn, uint16_t maxRow) {
  return ShiftRows(cell.FormulaText(), delta, maxColumn, maxRow);
}

}  // namespace quorex
