// Both walks keep one index i (from 1) into the text; everything before i is final. At each
// step they either skip a number token whole (digits, points and an exponent, as the formula
// scanner reads them) or a function name of the extended language, rewrite one reference (or block) and move past it, or move on one
// character.
#include "formula/reference_shift.h"

#include <algorithm>
#include <string>

#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_name.h"
#include "cells/text_buffer.h"
#include "formula/decimal_number.h"
#include "formula/function_table.h"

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

// Where the walk goes on when a number token or a range ("..") starts at i (from 1): the index
// after it, or i + 1 for a lone point. 0 when neither starts there.
int SkipNumber(std::string_view s, int i) {
  const std::size_t at = static_cast<std::size_t>(i - 1);
  const char c = s[at];
  if (!IsDigit(c) && c != '.') return 0;
  if (c == '.' && at + 1 < s.size() && s[at + 1] == '.') return i + 2;  // a range
  const std::size_t end = NumberTokenEnd(s, at);
  return end == at ? i + 1 : static_cast<int>(end) + 1;
}

// Where the walk goes on when a function name of the extended language starts at i (from 1):
// the index after it, so that the letters and digits of a name such as @LOG10 or @ATAN2 are
// not read as a reference. 0 when none starts there (the ten functions' names hold no
// reference either way and are walked as before).
int SkipFunctionName(std::string_view s, int i) {
  const std::size_t at = static_cast<std::size_t>(i - 1);
  if (s[at] != '@') return 0;
  const FunctionEntry* entry = FunctionNameAt(s, at);
  if (entry == nullptr || IsArithmeticFunction(entry->id)) return 0;
  return i + static_cast<int>(entry->name.size());
}

// The letters of the cell name at index `at` (from 0).
int LettersAt(std::string_view s, std::size_t at) {
  int letters = 0;
  while (at + static_cast<std::size_t>(letters) < s.size() &&
         IsLetter(s[at + static_cast<std::size_t>(letters)])) {
    ++letters;
  }
  return letters;
}

bool Shift(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow, bool columns) {
  int i = 1;
  while (i <= text.Length()) {
    const std::string_view s = text.View();
    const std::size_t at = static_cast<std::size_t>(i - 1);
    if (const int next = SkipNumber(s, i); next != 0) {
      i = next;
      continue;
    }
    if (const int next = SkipFunctionName(s, i); next != 0) {
      i = next;
      continue;
    }
    const CellName name = ParseCellName(s, i, maxColumn, maxRow);
    if (!name.ok) {
      ++i;
      continue;
    }
    const int letters = LettersAt(s, at);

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

// One rewrite of a line shift: the `length` characters at `pos` (from 1) become `part`.
struct Piece {
  int pos;
  int length;
  std::string part;
};

// The rewrite that moves the reference `name` at index i to line x on the shift's axis: its
// letters for a column, its digits for a row, or the whole name when x is 0 (off the sheet).
Piece MovedReference(std::string_view s, int i, const CellName& name, const LineShift& shift,
                     uint16_t x) {
  if (x == 0) return Piece{i, name.length, std::string(OffSheetReference)};
  const int letters = LettersAt(s, static_cast<std::size_t>(i - 1));
  if (shift.axis == LineAxis::Column) return Piece{i, letters, ColumnLetters(x)};
  return Piece{i + letters, name.length - letters, RowText(x)};
}

// The end (index after it) of the range token and blanks that join a block's corners when
// they follow at j (from 1), or 0 when none follows.
int RangeJoinEnd(std::string_view s, int j) {
  const auto at = [&](int k) { return k >= 1 && k <= static_cast<int>(s.size()) ? s[k - 1] : 0; };
  while (at(j) == ' ') ++j;
  if (at(j) == ':') {
    ++j;
  } else if (at(j) == '.' && at(j + 1) == '.') {
    j += 2;
  } else {
    return 0;
  }
  while (at(j) == ' ') ++j;
  return j;
}

// Walks the text for a line shift and hands every rewrite to apply(piece), last first within
// a block, so that the earlier piece's place still holds; apply may change the text (the
// walk reads it again and moves past the rewritten part). Returns false as soon as apply
// does.
template <class Apply>
bool WalkLineShift(const TextBuffer& text, const LineShift& shift, uint16_t maxColumn,
                   uint16_t maxRow, Apply apply) {
  int i = 1;
  while (i <= text.Length()) {
    const std::string_view s = text.View();
    if (const int next = SkipNumber(s, i); next != 0) {
      i = next;
      continue;
    }
    if (const int next = SkipFunctionName(s, i); next != 0) {
      i = next;
      continue;
    }
    const CellName first = ParseCellName(s, i, maxColumn, maxRow);
    if (!first.ok) {
      ++i;
      continue;
    }
    const int join = RangeJoinEnd(s, i + first.length);
    const CellName second = join != 0 ? ParseCellName(s, join, maxColumn, maxRow) : CellName{};
    if (!second.ok) {
      const uint16_t x = shift.Of(first.pos);
      const uint16_t moved = shift.Single(x);
      i += first.length;
      if (moved == x) continue;
      Piece piece = MovedReference(s, i - first.length, first, shift, moved);
      if (!apply(piece)) return false;
      i += static_cast<int>(piece.part.size()) - piece.length;
      continue;
    }
    // A block: its corners move one by one, the smaller first and then the larger.
    const int end = join + second.length;
    const uint16_t a = shift.Of(first.pos);
    const uint16_t b = shift.Of(second.pos);
    uint16_t low = std::min(a, b);
    uint16_t high = std::max(a, b);
    if (!shift.Span(low, high)) {
      Piece whole{i, end - i, std::string(OffSheetReference)};
      if (!apply(whole)) return false;
      i += static_cast<int>(whole.part.size());
      continue;
    }
    const uint16_t newA = a <= b ? low : high;
    const uint16_t newB = a <= b ? high : low;
    int grown = 0;
    if (newB != b) {
      Piece piece = MovedReference(s, join, second, shift, newB);
      grown += static_cast<int>(piece.part.size()) - piece.length;
      if (!apply(piece)) return false;
    }
    if (newA != a) {
      Piece piece = MovedReference(text.View(), i, first, shift, newA);
      grown += static_cast<int>(piece.part.size()) - piece.length;
      if (!apply(piece)) return false;
    }
    i = end + grown;
  }
  return true;
}

}  // namespace

LineShiftResult ShiftLineReferences(const TextBuffer& text, const LineShift& shift,
                                    uint16_t maxColumn, uint16_t maxRow, TextBuffer& shifted) {
  // A dry walk first: most formulas keep every reference, and those need no new text.
  if (WalkLineShift(text, shift, maxColumn, maxRow, [](const Piece&) { return false; })) {
    return LineShiftResult::Unchanged;
  }
  if (!shifted.CopyFrom(text)) return LineShiftResult::NoMemory;
  const bool done = WalkLineShift(shifted, shift, maxColumn, maxRow, [&](const Piece& piece) {
    return Rewrite(shifted, piece.pos, piece.length, piece.part);
  });
  return done ? LineShiftResult::Shifted : LineShiftResult::NoMemory;
}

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
