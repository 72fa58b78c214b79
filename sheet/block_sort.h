// Sorting a block's rows: the order of the keys (numbers, then labels ignoring case, then
// error values, then empty cells) as pure functions, and what Spreadsheet::SortRows
// (sheet/block_sort.cc) reports. The sort itself is an operation of the sheet, since it moves
// cells through the sheet's storage.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/real.h"

namespace quorex {

class Cell;

enum class SortOrder : uint8_t { Ascending, Descending };

// What SortRows did.
enum class SortResult : uint8_t {
  Sorted,     // rows moved (one step of the history)
  Unchanged,  // one used row, or the rows were in order already: nothing changed
  NoMemory,   // "Out of memory" has been shown; the sheet is exactly as before
};

// The kinds of key, in the order an ascending sort gives them.
enum class SortClass : uint8_t { Number, Label, Error, Empty };

// A cell's sort key. `label` points into the cell's text and lives as long as the cell does.
struct SortKey {
  SortClass kind = SortClass::Empty;
  Real number = 0;         // a number, or a formula's result
  std::string_view label;  // a label without its justification character; a repeat cell's
                           // fill character
};

// The key of a cell (sharedEmptyCell gives an empty key).
SortKey SortKeyOf(const Cell& cell);

// Byte order with the letters A-Z and a-z alike: negative, 0 or positive as a sorts before,
// with or after b. A text sorts before every longer text it begins.
int CompareLabels(std::string_view a, std::string_view b);

// True when a sorts strictly before b. Ascending: numbers in numeric order, then labels by
// CompareLabels; descending reverses both and puts the labels first. Error values and then
// empty cells come last in both directions. Equal keys sort neither way (the sort is stable).
bool SortsBefore(const SortKey& a, const SortKey& b, SortOrder order);

}  // namespace quorex
