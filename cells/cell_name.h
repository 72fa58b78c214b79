// Cell names: column letters (case ignored, A = 1 ... Z = 26, AA = 27 ...) followed at once by
// row digits: A1, cv100, AAA18. ParseCellName reads one out of a text; the formula scanner,
// the reference shifter and the cell prompt share it. Pure: no state, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cells/cell_pos.h"
#include "cells/text_buffer.h"

namespace quorex {

// What ParseCellName found: on success the position and the number of characters the name
// takes (letters plus digits); on failure ok false, position (0, 0) and length 0.
struct CellName {
  bool ok = false;
  CellPos pos;
  int length = 0;
};

// Reads the cell name that begins at index `start` (counted from 1) of `text`: the run of
// letters there must name a column from 1 to maxColumn and the run of digits right after it a
// row from 1 to maxRow. Nothing after the digits is looked at. A start outside the text
// fails. Never allocates. Inline: the formula scanner calls it for every name it reads.
inline CellName ParseCellName(std::string_view text, int start, uint16_t maxColumn,
                              uint16_t maxRow) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  const std::size_t first = static_cast<std::size_t>(start) - 1;
  // Letters: more than five name no column of a 16-bit sheet (ZZZZ is already past 65535).
  std::size_t i = first;
  uint32_t col = 0;
  while (i < text.size() && letter(text[i])) {
    if (i - first == 5) return {};
    col = col * 26 + static_cast<uint32_t>((text[i] & 0xDF) - 'A' + 1);
    ++i;
  }
  if (col == 0 || col > maxColumn) return {};
  const std::size_t digits = i;
  uint64_t row = 0;
  while (i < text.size() && digit(text[i])) {
    if (row <= 0xFFFFFFFFu) row = row * 10 + static_cast<uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == digits || row < 1 || row > maxRow) return {};
  return {
      true, {static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, static_cast<int>(i - first)};
}

// ParseCellName on a buffer's text.
inline CellName ParseCellName(const TextBuffer& text, int start, uint16_t maxColumn,
                              uint16_t maxRow) {
  return ParseCellName(text.View(), start, maxColumn, maxRow);
}

}  // namespace quorex
