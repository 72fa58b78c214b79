// The virtual text screen: rows x columns cells of (character byte, attribute byte), a cursor
// position, the current text attribute and the cursor shape. It is the screen buffer every
// drawing operation reads and writes; a terminal backend presents it. Characters are code
// page 437 bytes; attributes are PC text attributes (bits 0-3 foreground, 4-6 background,
// 7 blink). Coordinates count from 1 at the top-left corner.
//
// Invariants: 1 <= rows, columns <= 255; cells holds rows * columns entries, row by row. The
// cursor may lie off the screen (writes there are dropped); after writing to the last cell of
// a row it sits one past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorex {

struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The most rows and columns a screen has.
inline constexpr int MaxScreenSize = 255;

// The cursor shape that hides the cursor.
inline constexpr uint16_t HiddenCursor = 0x2000;

class VirtualScreen {
 public:
  // A screen of blanks in attribute 07h, cursor at (1, 1), cursor hidden. Sizes are clamped
  // to 1..255.
  explicit VirtualScreen(int rows = 25, int columns = 80);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Changes the size, keeping the top-left cells that still fit; new cells are blanks in
  // attribute 07h. The cursor is clamped to the new size.
  void Resize(int rows, int columns);

  // True when (x, y) lies on the screen.
  bool Contains(int x, int y) const { return x >= 1 && y >= 1 && x <= columns_ && y <= rows_; }
  // The cell at (x, y); a blank in attribute 07h off the screen.
  ScreenCell Cell(int x, int y) const;
  // Stores a cell; off the screen nothing happens.
  void SetCell(int x, int y, ScreenCell cell);

  // The cells of row y from column x1 to x2 (clipped to the screen); empty off the screen.
  std::vector<ScreenCell> ReadRow(int y, int x1, int x2) const;
  // The same cells copied into `out` (as many as it holds), without allocating; returns how
  // many were copied.
  std::size_t ReadRow(int y, int x1, int x2, std::span<ScreenCell> out) const;
  // Puts cells back from column x of row y (clipped to the screen).
  void WriteRow(int y, int x, std::span<const ScreenCell> cells);
  // Copies the cells of row fromY from column x1 to x2 to row toY from column toX (clipped to
  // the screen); the pieces may overlap. Never allocates.
  void CopyRow(int fromY, int x1, int x2, int toY, int toX);

  // Fills the rectangle (clipped to the screen) with blanks in `attribute`; nothing when
  // x2 < x1 or y2 < y1.
  void Fill(int x1, int y1, int x2, int y2, uint8_t attribute);

  // Writes the text at the cursor in the current attribute; the cursor moves past it. Text
  // beyond the end of the row is dropped: writing never wraps or scrolls.
  void Write(std::string_view text);

  // Cursor, current attribute and cursor shape.
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  void MoveCursor(int x, int y);
  uint8_t attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint16_t cursorShape() const { return cursorShape_; }
  void SetCursorShape(uint16_t shape) { cursorShape_ = shape; }

  // Row y's characters (columns 1..columns) as a text; empty off the screen.
  std::string RowText(int y) const;

  // All cells, row by row (for backends and tests).
  const std::vector<ScreenCell>& cells() const { return cells_; }

 private:
  int rows_;
  int columns_;
  std::vector<ScreenCell> cells_;
  int cursorX_ = 1;
  int cursorY_ = 1;
  uint8_t attribute_ = 0x07;
  uint16_t cursorShape_ = HiddenCursor;
};

}  // namespace quorex
