// Reference shifting: rewriting the cell references inside one formula text, in two ways.
// ShiftColumns and ShiftRows make the references follow a formula that moves (a block copy):
// every reference moves by the same distance, and the text is edited in place.
// ShiftLineReferences keeps every reference naming the same data when a column or row is
// inserted or deleted: references at or beyond the insertion point move, others stay, blocks
// move corner by corner; it writes a new text beside the old one.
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

#include "cells/line_shift.h"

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

// What ShiftLineReferences made of a text.
enum class LineShiftResult : uint8_t { Unchanged, Shifted, NoMemory };

// Rewrites the references of a formula text for a column or row insertion or deletion, so
// that each keeps naming the cell it named (references are recognised as ShiftColumns does):
// - a single reference moves as LineShift::Single moves its column (row); one that leaves
//   the sheet (into the deleted line, or pushed past the last line) becomes OffSheetReference;
// - a block (two references joined by ".." or ':', blanks allowed around) moves corner by
//   corner as LineShift::Span moves its columns (rows), so it grows with an insertion inside
//   it and shrinks with a deletion; a block of which nothing stays becomes one
//   OffSheetReference in place of the whole block.
// Rewritten columns are written in upper case; references that do not move are left exactly
// as written. `text` is only read: when some reference moves, the new text is put in
// `shifted` (Shifted); otherwise `shifted` is left alone (Unchanged). NoMemory when the new
// text could not be made; `shifted` then holds nothing of use.
LineShiftResult ShiftLineReferences(const TextBuffer& text, const LineShift& shift,
                                    uint16_t maxColumn, uint16_t maxRow, TextBuffer& shifted);

}  // namespace quorex
