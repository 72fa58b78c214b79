// Invariants: entries_[0 .. count_) are the cells of the table as it was when its change and
// removal counts were changes_ and removals_, strictly increasing by key (row in the high half,
// column in the low); capacity_ entries are allocated. A Number entry holds a finite value, a
// Formula entry the address of the FormulaCell in the first bytes of its number.
#include "formula/block_sums.h"

#include <algorithm>
#include <cstring>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_table.h"
#include "formula/formula_arithmetic.h"

namespace quorex {
namespace {

// Blocks of up to this many positions are summed position by position.
constexpr uint64_t DenseArea = 256;

constexpr uint32_t KeyOf(uint32_t col, uint32_t row) { return row << 16 | col; }

// The value a cell gives a formula; false when it gives an error value.
bool CellNumber(const Cell* cell, Real& value) {
  if (!cell->HasValue() || cell->HasError()) return false;
  value = cell->Value();
  return IsFinite(value);
}

}  // namespace

BlockSums::~BlockSums() { ReleaseQuietly(entries_, capacity_ * sizeof(Entry)); }

bool BlockSums::Build(const CellTable& cells) {
  const auto needed = static_cast<std::size_t>(cells.Count());
  if (needed > capacity_ || needed < capacity_ / 4) {
    ReleaseQuietly(entries_, capacity_ * sizeof(Entry));
    entries_ = nullptr;
    capacity_ = 0;
    built_ = false;
    const std::size_t capacity = std::max<std::size_t>(needed, 16);
    entries_ = static_cast<Entry*>(AllocateQuietly(capacity * sizeof(Entry)));
    if (entries_ == nullptr) return false;
    capacity_ = capacity;
  }
  count_ = 0;
  cells.VisitCells([&](const Cell* cell) {
    Entry& entry = entries_[count_++];
    entry.key = KeyOf(cell->pos.col, cell->pos.row);
    entry.unused = 0;
    if (cell->IsFormula()) {
      entry.kind = Kind::Formula;
      std::memcpy(static_cast<void*>(&entry.number), &cell, sizeof cell);
      return;
    }
    Real value;
    if (CellNumber(cell, value)) {
      entry.kind = Kind::Number;
      entry.number.Set(value);
    } else {
      entry.kind = Kind::NotNumber;
    }
  });
  std::sort(entries_, entries_ + count_,
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  changes_ = cells.Changes();
  removals_ = cells.Removals();
  built_ = true;
  return true;
}

BlockSums::Outcome BlockSums::Sum(const CellTable& cells, CellPos first, CellPos second,
                                  Real& sum) {
  const uint64_t area =
      (uint64_t{second.col} - first.col + 1) * (uint64_t{second.row} - first.row + 1);
  if (area <= DenseArea) {
    sum = 0;
    for (uint32_t row = first.row; row <= second.row; ++row) {
      for (uint32_t col = first.col; col <= second.col; ++col) {
        Real value;
        if (!CellNumber(cells.CellAt({static_cast<uint16_t>(col), static_cast<uint16_t>(row)}),
                        value)) {
          return Outcome::Error;
        }
        sum += value;
      }
    }
    if (!IsFinite(sum)) return Outcome::Error;
    return Outcome::Sum;
  }
  if (!built_ || changes_ != cells.Changes() || removals_ != cells.Removals()) {
    if (!Build(cells)) return Outcome::NoMemory;
  }
  return Walk(first, second, sum);
}

// The stored cells inside the block in key order are the positions the parser's walk adds,
// less the empty ones; an empty position adds +0, which changes no sum that is not -0, and
// a sum that starts at +0 is never -0.
BlockSums::Outcome BlockSums::Walk(CellPos first, CellPos second, Real& sum) const {
  const auto byKey = [](const Entry& entry, uint32_t key) { return entry.key < key; };
  const Entry* const end = entries_ + count_;
  const uint32_t last = KeyOf(second.col, second.row);
  const Entry* const begin = entries_;
  const Entry* e = std::lower_bound(begin, end, KeyOf(first.col, first.row), byKey);
  Real total = 0;
  while (e != end && e->key <= last) {
    const uint32_t col = e->key & 0xFFFF;
    if (col < first.col || col > second.col) {
      // Outside the block's columns: on to its first column in this row or the next.
      const uint32_t row = e->key >> 16;
      const uint32_t next = col < first.col ? KeyOf(first.col, row) : KeyOf(first.col, row + 1);
      e = std::lower_bound(e, end, next, byKey);
      continue;
    }
    if (e->kind == Kind::Number) {
      total += e->number.Get();
    } else if (e->kind == Kind::Formula) {
      const FormulaCell* cell;
      std::memcpy(&cell, static_cast<const void*>(&e->number), sizeof cell);
      if (cell->HasError()) return Outcome::Error;
      const Real value = cell->Value();
      if (!IsFinite(value)) return Outcome::Error;
      total += value;
    } else {
      return Outcome::Error;
    }
    ++e;
  }
  if (!IsFinite(total)) return Outcome::Error;
  sum = total;
  return Outcome::Sum;
}

}  // namespace quorex
