// The prompts that ask for a column, a row or a cell of a sheet (cell names are read by
// ParseCellName, cells/cell_name.h). The prompts run a short-lived
// LineEditor on the message line (row rows - 1), which they own for the length of the call,
// and always leave that row blank in colour 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cells/cell_name.h"
#include "cells/cell_pos.h"

namespace quorex {

// Asks prompt + ": " for column letters (typed letters are upper-cased), at most maxLength of
// them. Letters that name no column from A to maxColumn bring "You must enter a column from A
// to <letters of maxColumn>" on the error line and are edited again. 0 when cancelled (ESC
// or an empty text) or when the editor cannot be made (memory).
uint16_t AskColumn(std::string_view prompt, uint16_t maxColumn, uint16_t maxLength);

// Asks prompt + ": " for a row from 1 to maxRow (AskNumber); 0 when cancelled.
uint16_t AskRow(std::string_view prompt, uint16_t maxRow);

// What AskCell read: ok false when cancelled.
struct CellAnswer {
  bool ok = false;
  CellPos pos;
};

// Asks prompt + ": " for a cell name (upper-cased as typed) of at most columnLetterWidth +
// rowNumberWidth - 1 characters; only the name at the start of the text counts, whatever
// follows it. A text that does not start with a cell within maxColumn and maxRow brings "You
// must enter a legal cell" on the error line and is edited again. ok false when cancelled
// (ESC or an empty text) or when the editor cannot be made (memory).
CellAnswer AskCell(std::string_view prompt, uint16_t maxColumn, uint16_t maxRow,
                   int columnLetterWidth, int rowNumberWidth);

}  // namespace quorex
