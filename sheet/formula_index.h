// FormulaIndex: the positions of a sheet's formula cells in row-major order (rows outer,
// columns inner), so that a recalculation visits the formulas in the order of a scan over
// the used area without probing every empty position. The sheet owns one.
//
// The index may hold positions whose cell is no longer a formula (deleted or replaced): the
// recalculation checks each position and drops those (Compact). It never misses a formula
// cell that entered the sheet through StoreCell or a rebuild. Memory comes from the one
// allocation path, so growing can fail softly.
//
// Each entry may also carry what the last recalculation found for its cell (not owned): the
// cell itself, so that the next pass need not look it up again, and the display width its
// span was worked out for with that span, so that a result of the same width leaves the span
// alone. Whether those may still be trusted is the owner's to judge: it notes marks with the
// index (SetMarks) and compares them at the next pass. Entries inserted by position carry
// none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cells/cell_pos.h"

namespace quorex {

class Cell;

class FormulaIndex {
 public:
  FormulaIndex() = default;
  ~FormulaIndex();
  FormulaIndex(const FormulaIndex&) = delete;
  FormulaIndex& operator=(const FormulaIndex&) = delete;

  // The row-major key of a position.
  static constexpr uint32_t KeyOf(CellPos pos) {
    return (static_cast<uint32_t>(pos.row) << 16) | pos.col;
  }
  static constexpr CellPos PosOf(uint32_t key) {
    return CellPos{static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)};
  }

  // Lists pos, with no recorded cell (a position listed twice counts once). False when
  // memory ran out; the index is then unchanged.
  bool Insert(CellPos pos);
  // Lists pos, not listed yet, with `cell` recorded for it, in any order (as a rebuild from
  // the cell table finds them). False when memory ran out; the index is then unchanged.
  bool Record(CellPos pos, Cell* cell);
  // Lists pos after every listed position (its key must be greater than theirs, the index
  // sorted) with `cell` recorded for it, and the width and span recorded for its span (none
  // by default). False when memory ran out; the index is then unchanged.
  bool Append(CellPos pos, Cell* cell, uint16_t width = NoWidth, uint16_t span = 0);
  // Makes room for `entries` entries in all; false when memory ran out (nothing changed).
  bool Reserve(std::size_t entries) { return Grow(entries); }
  // Drops every entry and gives the memory back; the checked-at mark is cleared.
  void Clear();
  // Exchanges the entries and marks of two indexes; asks for nothing.
  void Swap(FormulaIndex& other) noexcept;

  // Entries, repeats included until the next Sort or Compact.
  std::size_t size() const { return size_; }

  // Puts the entries in row-major order and drops repeats.
  void Sort();

  // What an entry records for its cell: the cell (null when none), and the width of the
  // display its span was last set for (NoWidth when none, AnyWidth when the span is the same
  // for every width: the next column holds a cell, ResultWidth when it was set for the result
  // the cell holds, its width untold) with that span.
  static constexpr uint16_t NoWidth = 0xFFFF;
  static constexpr uint16_t AnyWidth = 0xFFFE;
  static constexpr uint16_t ResultWidth = 0xFFFD;
  struct Entry {
    uint32_t key;
    uint16_t width;
    uint16_t span;
    Cell* cell;
  };
  static_assert(sizeof(Entry) == 16);

  // The owner's marks of when the recorded cells and the recorded spans were last known good.
  // CellsMarked and SpansMarked answer false until the first SetMarks and after Clear.
  void SetMarks(uint64_t cells, uint64_t spans) {
    cellsMark_ = cells;
    spansMark_ = spans;
    marked_ = true;
    spansUnmarked_ = false;
  }
  // The recorded cells are known good at `cells`, the spans not at all (they were built
  // anew since, as after the cells moved).
  void SetCellsMark(uint64_t cells) {
    cellsMark_ = cells;
    marked_ = true;
    spansUnmarked_ = true;
  }
  // Forgets the marks: nothing recorded is trusted until the next SetMarks.
  void ForgetMarks() { marked_ = false; }
  bool CellsMarked(uint64_t cells) const { return marked_ && cellsMark_ == cells; }
  bool SpansMarked(uint64_t spans) const {
    return marked_ && !spansUnmarked_ && spansMark_ == spans;
  }

  // Visits the entries in row-major order as visit(pos, entry), dropping none; visit may change
  // an entry's records (not its key), and must not change the index.
  template <class Visit>
  void ForEach(Visit visit) {
    Sort();
    for (std::size_t i = 0; i < size_; ++i) visit(PosOf(entries_[i].key), entries_[i]);
  }

  // Visits, in row-major order, the listed positions of the rows from top to bottom as
  // visit(pos); visit must not change the index.
  template <class Visit>
  void ForEachInRows(uint16_t top, uint16_t bottom, Visit visit) {
    Sort();
    const Entry* const end = entries_ + size_;
    const Entry* const begin = entries_;
    const Entry* e = std::lower_bound(begin, end, uint32_t{top} << 16,
                                      [](const Entry& entry, uint32_t key) { return entry.key < key; });
    const uint32_t last = (uint32_t{bottom} << 16) | 0xFFFF;
    for (; e != end && e->key <= last; ++e) visit(PosOf(e->key));
  }

  // Visits the entries in row-major order and keeps those for which keep answers true. keep
  // is called as keep(pos), or, when it takes them, keep(pos, entry, near, far): entry is the
  // entry itself, whose records keep may change (not its key); near and far are the recorded
  // cells of the entries a few places and twice as many places further on (null when none),
  // for keep to ask memory for ahead of their use (the cells three times as far ahead are
  // asked for here). keep may do the caller's work on the position; it must not change the
  // index. Should keep throw, the entries not yet visited stay listed.
  template <class Keep>
  void Compact(Keep keep) {
    Sort();
    std::size_t out = 0;
    std::size_t i = 0;
    struct Close {
      FormulaIndex& index;
      std::size_t& out;
      std::size_t& i;
      ~Close() {
        // Entries from i on were not visited (all of them after an exception): they move
        // down behind the kept ones, so the order holds.
        if (i < index.size_) {
          std::memmove(index.entries_ + out, index.entries_ + i, (index.size_ - i) * sizeof(Entry));
        }
        index.size_ = out + (index.size_ - i);
        index.sorted_ = index.size_;
      }
    } close{*this, out, i};
    for (; i < size_; ++i) {
      Entry entry = entries_[i];
      bool kept;
      if constexpr (std::is_invocable_v<Keep, CellPos, Entry&, Cell*, Cell*>) {
        // A prefetch of a cell that is gone does no harm: it reads nothing.
        if (i + 3 * Ahead < size_) __builtin_prefetch(entries_[i + 3 * Ahead].cell);
        kept = keep(PosOf(entry.key), entry, RecordedCell(i + Ahead), RecordedCell(i + 2 * Ahead));
      } else {
        kept = keep(PosOf(entry.key));
      }
      if (kept) entries_[out++] = entry;
    }
  }

 private:
  // How many entries ahead Compact offers a recorded cell.
  static constexpr std::size_t Ahead = 4;

  bool Grow(std::size_t needed);
  Cell* RecordedCell(std::size_t i) const { return i < size_ ? entries_[i].cell : nullptr; }

  // entries_[0 .. sorted_) is strictly increasing by key; entries_[sorted_ .. size_) is in
  // the order of insertion. capacity_ entries are allocated (entries_ is null while
  // capacity_ is 0).
  Entry* entries_ = nullptr;
  std::size_t sorted_ = 0;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  uint64_t cellsMark_ = 0;
  uint64_t spansMark_ = 0;
  bool marked_ = false;
  bool spansUnmarked_ = false;
};

}  // namespace quorex
