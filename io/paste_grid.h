// PasteGrid: a pasted text as the cells it fills. Text with tabs is tab-separated (lines split
// at CR LF, LF or CR, fields at tabs); text with line ends but no tab is CSV (io/csv_reader.h;
// a text that is no good CSV gives one field per line); text with neither is one line, meant
// for the cell editor. One line end at the very end of the text starts no row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorex {

struct PasteGrid {
  bool oneLine = false;  // no tab and no line end: `line` holds the text
  std::string line;
  std::vector<std::vector<std::string>> rows;  // otherwise the fields, row by row

  // The most fields of a row.
  std::size_t Columns() const;
};

// Splits a pasted text (bytes as pasted; nothing is converted).
PasteGrid SplitPaste(std::string_view text);

}  // namespace quorex
