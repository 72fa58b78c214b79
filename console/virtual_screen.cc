// Cells are stored row by row: cell (x, y) is cells_[(y - 1) * columns_ + (x - 1)].
#include "console/virtual_screen.h"

#include <algorithm>
#include <cstddef>

namespace quorex {

namespace {

int ClampSize(int n) { return std::clamp(n, 1, 255); }

}  // namespace

VirtualScreen::VirtualScreen(int rows, int columns)
    : rows_(ClampSize(rows)),
      columns_(ClampSize(columns)),
      cells_(static_cast<std::size_t>(rows_) * columns_) {
  // The room for the largest screen, so that a size change asks for none.
  cells_.reserve(std::size_t{255} * 255);
}

void VirtualScreen::Resize(int rows, int columns) {
  rows = ClampSize(rows);
  columns = ClampSize(columns);
  if (rows == rows_ && columns == columns_) return;
  // The cells are laid out again in place, in room for the largest screen taken once: a size
  // change (Screen lines, a resize of the terminal) then asks for no memory. Should even that
  // room not be had, nothing has changed.
  constexpr std::size_t MostCells = std::size_t{255} * 255;
  if (cells_.capacity() < MostCells) cells_.reserve(MostCells);
  const std::size_t width = static_cast<std::size_t>(columns);
  const std::size_t oldWidth = static_cast<std::size_t>(columns_);
  const std::size_t kept = static_cast<std::size_t>(std::min(rows, rows_));
  const std::size_t size = static_cast<std::size_t>(rows) * width;
  cells_.resize(std::max(size, cells_.size()));
  const auto at = [&](std::size_t i) { return cells_.begin() + static_cast<std::ptrdiff_t>(i); };
  if (width > oldWidth) {
    // Rows move towards the end: the last one first, each filled out with blanks.
    for (std::size_t y = kept; y-- > 0;) {
      std::copy_backward(at(y * oldWidth), at(y * oldWidth + oldWidth), at(y * width + oldWidth));
      std::fill(at(y * width + oldWidth), at(y * width + width), ScreenCell{});
    }
  } else {
    // Rows move towards the start: the first one first, each cut to the new width.
    for (std::size_t y = 0; y < kept; ++y) {
      std::copy(at(y * oldWidth), at(y * oldWidth + width), at(y * width));
    }
  }
  std::fill(at(kept * width), at(size), ScreenCell{});
  cells_.resize(size);
  rows_ = rows;
  columns_ = columns;
}

ScreenCell VirtualScreen::Cell(int x, int y) const {
  if (!Contains(x, y)) return ScreenCell{};
  return cells_[static_cast<std::size_t>(y - 1) * columns_ + (x - 1)];
}

void VirtualScreen::SetCell(int x, int y, ScreenCell cell) {
  if (!Contains(x, y)) return;
  cells_[static_cast<std::size_t>(y - 1) * columns_ + (x - 1)] = cell;
}

std::vector<ScreenCell> VirtualScreen::ReadRow(int y, int x1, int x2) const {
  ScreenCell cells[MaxScreenSize];
  const std::size_t count = ReadRow(y, x1, x2, cells);
  return std::vector<ScreenCell>(cells, cells + count);
}

std::size_t VirtualScreen::ReadRow(int y, int x1, int x2, std::span<ScreenCell> out) const {
  if (y < 1 || y > rows_) return 0;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, columns_);
  std::size_t count = 0;
  for (int x = x1; x <= x2 && count < out.size(); ++x) out[count++] = Cell(x, y);
  return count;
}

void VirtualScreen::WriteRow(int y, int x, std::span<const ScreenCell> cells) {
  for (const ScreenCell& cell : cells) SetCell(x++, y, cell);
}

void VirtualScreen::CopyRow(int fromY, int x1, int x2, int toY, int toX) {
  ScreenCell cells[MaxScreenSize];
  const std::size_t count = ReadRow(fromY, x1, x2, cells);
  WriteRow(toY, toX + (std::max(x1, 1) - x1), std::span(cells, count));
}

void VirtualScreen::Fill(int x1, int y1, int x2, int y2, uint8_t attribute) {
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, columns_);
  y2 = std::min(y2, rows_);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) SetCell(x, y, ScreenCell{' ', attribute});
  }
}

void VirtualScreen::Write(std::string_view text) {
  for (char c : text) {
    if (cursorX_ > columns_) {
      // Past the end of the row: the rest is dropped, the cursor stays one past the end.
      cursorX_ = std::max(cursorX_, columns_ + 1);
      return;
    }
    SetCell(cursorX_, cursorY_, ScreenCell{static_cast<uint8_t>(c), attribute_});
    ++cursorX_;
  }
}

void VirtualScreen::MoveCursor(int x, int y) {
  // Kept as given (within a sane range) so that writes at a position off the screen are
  // dropped rather than landing on the nearest row; presenting clamps the shown cursor.
  cursorX_ = std::clamp(x, -1000, 1000);
  cursorY_ = std::clamp(y, -1000, 1000);
}

std::string VirtualScreen::RowText(int y) const {
  std::string text;
  if (y < 1 || y > rows_) return text;
  text.reserve(columns_);
  for (int x = 1; x <= columns_; ++x) text.push_back(static_cast<char>(Cell(x, y).character));
  return text;
}

}  // namespace quorex
