// Sorting the rows of a block by the cells of one of its columns (Spreadsheet::SortRows).
//
// The sort works in three phases so that lack of memory never loses a cell: first every cell
// of a row that moves is copied to its new position (new cell objects, formulas shifted) and
// the formats of the moving rows are read, all without touching the sheet; then the old cells
// are taken out (into the open step of the history) and the formats rewritten; then the new
// cells are filed, which cannot fail. Rows that keep their place are not touched at all.
#include "sheet/block_sort.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/memory.h"
#include "cells/cell.h"
#include "formula/reference_shift.h"
#include "sheet/history.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// An array of n values from the allocation path, built and destroyed with it; empty when the
// memory could not be had.
template <class T>
class SoftArray {
 public:
  explicit SoftArray(std::size_t n) : size_(n) {
    if (n == 0) return;
    data_ = static_cast<T*>(Allocate(n * sizeof(T)));
    if (data_ == nullptr) return;
    for (std::size_t i = 0; i < n; ++i) ::new (data_ + i) T();
  }
  ~SoftArray() {
    if (data_ == nullptr) return;
    for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
    Release(data_);
  }
  SoftArray(const SoftArray&) = delete;
  SoftArray& operator=(const SoftArray&) = delete;

  bool ok() const { return size_ == 0 || data_ != nullptr; }
  T& operator[](std::size_t i) { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + (data_ == nullptr ? 0 : size_); }

 private:
  std::size_t size_;
  T* data_ = nullptr;
};

// One row's sort key, read from the cell in the key column.
struct RowKey {
  uint16_t row = 0;  // the row it came from
  SortClass kind = SortClass::Empty;
  Real number = 0;
  std::string_view label;
};

// A cell of a moving row: where it is, and its copy made for the new position.
struct MovingCell {
  CellPos from;
  Owned<Cell> copy;
  Cell* placed = nullptr;  // the copy once the sheet's table holds it
};

// A copy of the cell at `to`, a formula's references moved by the rows it moves; null when
// memory ran out (the allocation path has said so).
Owned<Cell> CopyTo(const Cell& cell, CellPos to, uint16_t maxColumn, uint16_t maxRow) {
  switch (cell.Kind()) {
    case CellKind::Value:
      return MakeOwned<ValueCell>(to, cell.HasError(), cell.Value());
    case CellKind::Text:
      return TextCell::Make(to, static_cast<const TextCell&>(cell).Text());
    case CellKind::Repeat:
      return MakeOwned<RepeatCell>(to, static_cast<const RepeatCell&>(cell).Fill());
    case CellKind::Formula: {
      TextBuffer text;
      cell.CopyText(text);
      if (text.Length() == 0) return nullptr;
      Owned<FormulaCell> formula = FormulaCell::Make(to, cell.HasError(), cell.Value(), text);
      if (formula == nullptr) return nullptr;
      if (!ShiftRows(*formula, int32_t{to.row} - cell.pos.row, maxColumn, maxRow)) return nullptr;
      return formula;
    }
    case CellKind::Empty:
      break;
  }
  return nullptr;
}

// Every byte value once, so that a repeat cell's fill character can be a one-character label.
const char* ByteTexts() {
  static const auto bytes = [] {
    std::array<char, 256> all{};
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    return all;
  }();
  return bytes.data();
}

}  // namespace

SortKey SortKeyOf(const Cell& cell) {
  SortKey key;
  switch (cell.Kind()) {
    case CellKind::Value:
    case CellKind::Formula:
      if (cell.HasError()) {
        key.kind = SortClass::Error;
      } else {
        key.kind = SortClass::Number;
        key.number = cell.Value();
      }
      break;
    case CellKind::Text:
      key.kind = SortClass::Label;
      // The label without the character that sets its justification.
      key.label = static_cast<const TextCell&>(cell).Text().View().substr(1);
      break;
    case CellKind::Repeat:
      key.kind = SortClass::Label;
      key.label = std::string_view(
          &ByteTexts()[static_cast<unsigned char>(static_cast<const RepeatCell&>(cell).Fill())], 1);
      break;
    case CellKind::Empty:
      break;
  }
  return key;
}

int CompareLabels(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SortsBefore(const SortKey& a, const SortKey& b, SortOrder order) {
  // Error values and empty cells come last, errors first, in both directions.
  const auto rank = [&](SortClass kind) {
    switch (kind) {
      case SortClass::Number:
        return order == SortOrder::Ascending ? 0 : 1;
      case SortClass::Label:
        return order == SortOrder::Ascending ? 1 : 0;
      case SortClass::Error:
        return 2;
      case SortClass::Empty:
        break;
    }
    return 3;
  };
  const int ra = rank(a.kind);
  const int rb = rank(b.kind);
  if (ra != rb) return ra < rb;
  int c = 0;
  if (a.kind == SortClass::Number) {
    c = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
  } else if (a.kind == SortClass::Label) {
    c = CompareLabels(a.label, b.label);
  }
  return order == SortOrder::Ascending ? c < 0 : c > 0;
}

SortResult Spreadsheet::SortRows(const Block& block, uint16_t keyColumn, SortOrder order) {
  // Only the used rows and columns of the block hold anything to sort.
  const uint16_t top = block.topLeft.row;
  const uint16_t bottom = std::min(block.bottomRight.row, lastUsed.row);
  const uint16_t left = block.topLeft.col;
  const uint16_t right = std::min(block.bottomRight.col, lastUsed.col);
  if (bottom <= top || keyColumn < block.topLeft.col || keyColumn > block.bottomRight.col) {
    return SortResult::Unchanged;
  }
  const std::size_t rows = std::size_t{bottom} - top + 1;

  // The keys in row order, then in sorted order.
  SoftArray<RowKey> keys(rows);
  if (!keys.ok()) return SortResult::NoMemory;
  // Read from the key column's cells in one walk over the table.
  for (std::size_t i = 0; i < rows; ++i) keys[i].row = static_cast<uint16_t>(top + i);
  cells_.VisitCells([&](const Cell* cell) {
    if (cell->pos.col != keyColumn || cell->pos.row < top || cell->pos.row > bottom) return;
    const SortKey key = SortKeyOf(*cell);
    keys[cell->pos.row - top] = RowKey{cell->pos.row, key.kind, key.number, key.label};
  });
  std::stable_sort(keys.begin(), keys.end(), [order](const RowKey& a, const RowKey& b) {
    return SortsBefore(SortKey{a.kind, a.number, a.label}, SortKey{b.kind, b.number, b.label},
                       order);
  });
  // destination[i]: where the row top + i goes.
  SoftArray<uint16_t> destination(rows);
  if (!destination.ok()) return SortResult::NoMemory;
  bool moves = false;
  for (std::size_t i = 0; i < rows; ++i) {
    destination[keys[i].row - top] = static_cast<uint16_t>(top + i);
    moves = moves || keys[i].row != top + i;
  }
  if (!moves) return SortResult::Unchanged;
  const auto moving = [&](CellPos pos) {
    return pos.col >= left && pos.col <= right && pos.row >= top && pos.row <= bottom &&
           destination[pos.row - top] != pos.row;
  };

  // Phase 1: copies of the moving cells at their new places.
  std::size_t count = 0;
  cells_.VisitCells([&](const Cell* cell) { count += moving(cell->pos) ? 1 : 0; });
  SoftArray<MovingCell> cells(count);
  if (!cells.ok()) return SortResult::NoMemory;
  std::size_t filled = 0;
  bool copied = true;
  cells_.VisitCells([&](const Cell* cell) {
    if (!copied || !moving(cell->pos)) return;
    const CellPos to{cell->pos.col, destination[cell->pos.row - top]};
    MovingCell& entry = cells[filled++];
    entry.from = cell->pos;
    entry.copy = CopyTo(*cell, to, maxColumn, maxRow);
    copied = entry.copy != nullptr;
  });
  if (!copied) return SortResult::NoMemory;

  // The formats of the moving rows' positions, read before any is changed, and a copy of the
  // table to put back should rewriting it run out of memory.
  bool formatted = false;
  for (FormatRange* range = formats_.FirstRange(); range != nullptr; range = formats_.NextRange()) {
    formatted = formatted ||
                (range->topLeft.col <= block.bottomRight.col && range->bottomRight.col >= left &&
                 range->topLeft.row <= bottom && range->bottomRight.row >= top);
  }
  const uint16_t formatRight = block.bottomRight.col;
  const std::size_t formatColumns = formatted ? std::size_t{formatRight} - left + 1 : 0;
  // newFormats[(row - top) * columns + (col - left)]: the format the position gets.
  SoftArray<std::optional<CellFormat>> newFormats(formatColumns * rows);
  std::optional<FormatTable> backup;
  if (formatted) {
    backup.emplace();
    if (!newFormats.ok() || !backup->Valid() || !backup->CopyFrom(formats_)) {
      return SortResult::NoMemory;
    }
    for (std::size_t i = 0; i < rows; ++i) {
      const uint16_t from = static_cast<uint16_t>(top + i);
      const std::size_t to = destination[i] - top;
      for (std::size_t c = 0; c < formatColumns; ++c) {
        newFormats[to * formatColumns + c] =
            formats_.FormatAt(CellPos{static_cast<uint16_t>(left + c), from});
      }
    }
  }

  ChangeStep step(*this, StepDrawing::Grid, block.topLeft);
  // Every old cell and every new position goes into the step.
  history_.ReserveCells(2 * count);

  // Phase 2: the formats of the block's rows rewritten, column by column in runs of rows that
  // share one; then the old cells taken out.
  if (formatted) {
    history_.KeepFormats(formats_, Block{{left, top}, {formatRight, bottom}});
    bool stored = formats_.ClearFormats(CellPos{left, top}, CellPos{formatRight, bottom});
    for (std::size_t c = 0; stored && c < formatColumns; ++c) {
      const uint16_t col = static_cast<uint16_t>(left + c);
      std::size_t i = 0;
      while (stored && i < rows) {
        const std::optional<CellFormat> format = newFormats[i * formatColumns + c];
        std::size_t end = i + 1;
        while (end < rows && newFormats[end * formatColumns + c] == format) ++end;
        if (format.has_value()) {
          stored = formats_.SetFormat(CellPos{col, static_cast<uint16_t>(top + i)},
                                      CellPos{col, static_cast<uint16_t>(top + end - 1)}, *format);
        }
        i = end;
      }
    }
    if (!stored) {
      formats_ = std::move(*backup);
      step.Cancel();
      return SortResult::NoMemory;
    }
  }
  // The old cells and their spans go; what they did to the spans of cells left of the block
  // is set right below, once per row.
  for (MovingCell& entry : cells) {
    observer_->ProgressTick();
    if (overflow_.Count() > 0) overflow_.RemoveOverflow(entry.from);
    history_.KeepCell(entry.from, cells_.RemoveCell(entry.from));
  }

  // Phase 3: the copies filed (with the formats already in place), then their spans. The
  // block's used rows and columns lie within lastUsed, which they therefore keep.
  for (MovingCell& entry : cells) {
    observer_->ProgressTick();
    const CellPos pos = entry.copy->pos;
    history_.KeepCell(pos, nullptr);
    // A position the index cannot take makes recalculation scan the used area instead.
    if (entry.copy->IsFormula() && !formulaIndex_.Insert(pos)) formulaIndexComplete_ = false;
    entry.placed = entry.copy.get();
    cells_.AddCell(entry.copy);  // takes the copy: a new cell is never refused
  }
  for (MovingCell& entry : cells) {
    Cell* const cell = entry.placed;
    // Without memory for a span the text shows in its own column only.
    if (const uint16_t n = SpanOf(cell); n > 0) overflow_.SetOverflow(cell, n);
  }
  // In each moved row, the text that ends left of the block (or ran into it) may now run
  // further or less far.
  if (left > 1) {
    for (std::size_t i = 0; i < rows; ++i) {
      if (destination[i] == top + i) continue;
      const uint16_t row = static_cast<uint16_t>(top + i);
      Cell* owner = overflow_.OverflowOwner(CellPos{left, row});
      if (owner == sharedEmptyCell)
        owner = overflow_.OverflowOwner(CellPos{static_cast<uint16_t>(left - 1), row});
      if (owner == sharedEmptyCell)
        owner = cells_.CellAt(CellPos{static_cast<uint16_t>(left - 1), row});
      if (owner != sharedEmptyCell) overflow_.SetOverflow(owner, SpanOf(owner));
    }
  }
  // Empty rows went to the end: the last used row may be empty now.
  UpdateExtent(lastUsed);
  return SortResult::Sorted;
}

}  // namespace quorex
