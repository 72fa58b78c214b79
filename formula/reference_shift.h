// Reference shifting: rewriting the cell references inside one formula text so that they
// follow the formula when it moves (a block copy, a column or row insertion or deletion).
// The text belongs to the formula cell and is edited in place; nothing else is touched.
//
// References are found wherever a cell name can be read (letters followed at once by
// digits), except inside a number: the exponent of 1E5 or 2.5e3 is part of the number, not a
// reference to column E. A reference moved off the sheet (a column below 1 or past the
// maximum column, a row below 1 or past the maximum row) is replaced by OffSheetReference,
// which no formula can read, so the formula becomes a syntax error at its next evaluation
// instead of pointing at another cell.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorex {

class FormulaCell;
class TextBuffer;

// What a reference shifted off the sheet becomes.
inline constexpr std::string_view OffSheetReference = "?OFF?";

// Adds delta to the column of every cell reference in the cell's formula text and writes the
// letters in upper case. References are recognised with maxColumn and maxRow exactly as the
// formula scanner recognises them. Returns false when growing the text failed for lack of
// memory: the shifting stops there, references before that point are shifted, later ones are
// not.
bool ShiftColumns(FormulaCell& cell, int32_t delta, uint16_t maxColumn, uint16_t maxRow);

// Adds delta to the row of every cell reference in the cell's formula text; the letters stay
// as they were. Returns false as ShiftColumns does.
bool ShiftRows(FormulaCell& cell, int32_t delta, uint16_t maxColumn, uint16_t maxRow);

// The same two operations on a formula text itself.
bool ShiftColumns(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow);
bool ShiftRows(TextBuffer& text, int32_t delta, uint16_t maxColumn, uint16_t maxRow);

}  // namespace quorex
