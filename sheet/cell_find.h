// Find: which cell of a sheet shows a text. The matching is pure (ContainsIgnoringCase); the
// text a cell shows for it is FindText; FindNext walks the sheet row by row from a position,
// round to the start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/real.h"
#include "cells/cell_format.h"
#include "cells/cell_pos.h"

namespace quorex {

class Cell;
class Spreadsheet;

// True when `text` contains `needle` with the letters A-Z and a-z alike; an empty needle is
// in every text.
bool ContainsIgnoringCase(std::string_view text, std::string_view needle);

// ValueText(value, format) (cells/cell_format.h), made without the general conversion for the
// usual numbers: Find makes the text of every number it looks at.
std::string FindNumberText(Real value, CellFormat format);

// What a cell shows, as Find reads it: a label without its justification character; a number
// (or a formula's result) as its format writes it, without the " $ " prefix; "ERROR" for an
// error value; a formula's text while the sheet shows formulas; a repeat cell's character as
// often as its column is wide. Empty for sharedEmptyCell.
std::string FindText(const Spreadsheet& sheet, const Cell& cell);

// The first cell, row by row (each row from left to right) from the position after `from` to
// the sheet's end and then from A1 up to `from` itself, whose FindText contains `needle`
// (ContainsIgnoringCase); nothing when no cell does or the needle is empty. Costs one walk
// over the sheet's cells; a number's text is made only when it could match and would come
// before the best match found so far.
std::optional<CellPos> FindNext(const Spreadsheet& sheet, CellPos from, std::string_view needle);

}  // namespace quorex
