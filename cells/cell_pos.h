// Positions and blocks: the names of cells and of rectangular ranges of cells.
//
// A CellPos is a plain value (column, row), both counted from 1; (0, 0) names no cell. A
// Block is a rectangle with normalised corners (topLeft never right of or below
// bottomRight); it always holds at least one cell. Both are copied freely; nothing is owned.
#pragma once

#include <cstdint>

namespace quorex {

// The largest column and row of every sheet.
inline constexpr uint16_t MaxColumns = 65535;
inline constexpr uint16_t MaxRows = 65535;

struct CellPos {
  uint16_t col = 0;
  uint16_t row = 0;

  friend constexpr bool operator==(CellPos, CellPos) = default;
};

struct Block {
  CellPos topLeft;
  CellPos bottomRight;

  constexpr Block() = default;
  // A one-cell block at pos.
  constexpr explicit Block(CellPos pos) : topLeft(pos), bottomRight(pos) {}
  // The block between two corners; the caller gives them normalised.
  constexpr Block(CellPos topLeft, CellPos bottomRight)
      : topLeft(topLeft), bottomRight(bottomRight) {}

  // Makes the block the one cell at pos.
  constexpr void Init(CellPos pos) { topLeft = bottomRight = pos; }

  // Moves the second corner to pos when pos is not left of or above the first corner and
  // answers true; otherwise answers false and leaves the block as it was.
  constexpr bool ExtendTo(CellPos pos) {
    if (pos.col < topLeft.col || pos.row < topLeft.row) return false;
    bottomRight = pos;
    return true;
  }

  // True when pos lies in the block, edges included.
  constexpr bool Contains(CellPos pos) const {
    return topLeft.col <= pos.col && pos.col <= bottomRight.col && topLeft.row <= pos.row &&
           pos.row <= bottomRight.row;
  }

  friend constexpr bool operator==(const Block&, const Block&) = default;
};

}  // namespace quorex
