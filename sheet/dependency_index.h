// DependencyIndex: which formulas read a position, directly or through a block, so that a
// recalculation after a change computes only the formulas whose inputs changed. The sheet owns
// one, builds it from the compiled forms when it first needs it, and adds a formula's reads
// whenever a form is made for it (sheet/recalc_changes.cc).
//
// The index may list more than is true: a formula replaced or deleted since its reads were
// added stays listed until the index is built again. Such a stale reader only makes a formula
// computed again whose inputs did not change, which gives its result again; what the index
// must never do is miss a reader. Its memory comes from the quiet mode of the allocation path:
// a failed request leaves the index as it was and is the caller's to handle (by a full pass).
//
// KeyList beside it is the growable list of row-major position keys the recalculation keeps
// (positions written since the last pass, formulas marked for the next pass, ...).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cells/cell_pos.h"
#include "cells/line_shift.h"
#include "sheet/formula_index.h"

namespace quorex {

// A list of 32-bit keys in quiet memory. Push is false when memory ran out (list unchanged).
class KeyList {
 public:
  KeyList() = default;
  ~KeyList();
  KeyList(const KeyList&) = delete;
  KeyList& operator=(const KeyList&) = delete;

  bool Push(uint32_t key) {
    if (size_ == capacity_ && !Grow(size_ + 1)) return false;
    keys_[size_++] = key;
    return true;
  }
  // Makes room for n keys in all, so that pushing up to that many cannot fail. False when
  // memory ran out (list unchanged).
  bool Reserve(std::size_t n) { return n <= capacity_ || Grow(n); }
  // Empties the list, keeping its memory while it is small.
  void Clear();
  // Moves every key's position by the shift, as a column or row operation moves the cells,
  // and drops the keys whose positions leave the sheet. The order of the keys that stay is
  // kept (the shift keeps the row-major order of the positions it keeps).
  void Shift(const LineShift& shift);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t* begin() { return keys_; }
  uint32_t* end() { return keys_ + size_; }
  const uint32_t* begin() const { return keys_; }
  const uint32_t* end() const { return keys_ + size_; }
  uint32_t& operator[](std::size_t i) { return keys_[i]; }
  // Drops the last key (the list must not be empty).
  void PopBack() { --size_; }
  // Keeps the first n keys (n at most size()).
  void Shrink(std::size_t n) { size_ = n; }
  std::size_t Bytes() const { return capacity_ * sizeof(uint32_t); }

 private:
  bool Grow(std::size_t needed);

  uint32_t* keys_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class DependencyIndex {
 public:
  DependencyIndex() = default;
  ~DependencyIndex();
  DependencyIndex(const DependencyIndex&) = delete;
  DependencyIndex& operator=(const DependencyIndex&) = delete;

  // Records that the formula at `reader` reads the cell at `source`. False when memory ran out;
  // the index is then as before.
  bool AddCell(CellPos source, CellPos reader);
  // Records that the formula at `reader` reads every position of the block between the two
  // corners (in any order). False when memory ran out; the index is then as before.
  bool AddBlock(CellPos first, CellPos second, CellPos reader);
  // Forgets everything and gives the memory back.
  void Clear();
  // Moves every recorded position by the shift, as a column or row operation moves the cells
  // and the formulas' references (a block corner by corner): a reading whose reader leaves
  // the sheet goes; one whose cell leaves it, or whose block leaves it, loses or gains a line
  // or changes its length, goes too, and its reader's new key is pushed onto `recompute` (the
  // formula may give another result now; its new form lists its reads when it is computed).
  // The sorted runs stay sorted, since the shift keeps the order of the positions it keeps.
  // Asks for no memory but the list's: false when `recompute` could not grow (the caller then
  // computes every formula).
  bool Shift(const LineShift& shift, KeyList& recompute);
  // The key of the position a shift moves the key's position to; 0 when it leaves the sheet.
  static uint32_t ShiftedKey(uint32_t key, const LineShift& shift) {
    const CellPos moved = shift.Moved(FormulaIndex::PosOf(key));
    return moved.col == 0 ? 0 : FormulaIndex::KeyOf(moved);
  }
  // While true, what is added waits unsorted (a build adds many readings at once); Settle
  // sorts it in, and lookups may be made only after it.
  bool deferSettling = false;
  void Settle() {
    if (pairsSorted_ < pairCount_) SettlePairs();
    if (rangesSorted_ < rangeCount_) SettleRanges();
    tailScanned_ = 0;
  }
  // Settles once the lookups since the last settling have scanned the unsorted tails for
  // longer than sorting them in takes.
  void SettleWhenWorthIt() {
    if (tailScanned_ > pairCount_ + rangeCount_) Settle();
  }

  // Calls visit(readerKey) for every formula recorded as reading the cell at pos itself (not
  // through a block): the forms whose references to pos must be resolved again when its cell
  // changed. A reader may come more than once.
  template <class Visit>
  void ForEachCellReader(CellPos pos, Visit visit) const {
    const uint32_t key = FormulaIndex::KeyOf(pos);
    const Pair* const begin = pairs_;
    const Pair* const sortedEnd = begin + pairsSorted_;
    const Pair* p = std::lower_bound(begin, sortedEnd, key,
                                     [](const Pair& pair, uint32_t k) { return pair.source < k; });
    for (; p != sortedEnd && p->source == key; ++p) visit(p->reader);
    for (const Pair* q = sortedEnd; q != pairs_ + pairCount_; ++q) {
      if (q->source == key) visit(q->reader);
    }
    tailScanned_ += pairCount_ - pairsSorted_;
  }
  // Calls visit(readerKey) for every formula recorded as reading pos, directly or through a
  // block. A reader may come more than once.
  template <class Visit>
  void ForEachReader(CellPos pos, Visit visit) const {
    ForEachCellReader(pos, visit);
    if (rangeCount_ == 0) return;
    VisitRanges(0, rangesSorted_, pos, visit);
    for (std::size_t i = rangesSorted_; i < rangeCount_; ++i) {
      if (ranges_[i].Contains(pos)) visit(ranges_[i].reader);
    }
    tailScanned_ += rangeCount_ - rangesSorted_;
  }

  // Cell readings and block readings recorded.
  std::size_t CellEntries() const { return pairCount_; }
  std::size_t BlockEntries() const { return rangeCount_; }
  // Bytes the index holds.
  std::size_t Bytes() const {
    return pairCapacity_ * sizeof(Pair) + rangeCapacity_ * sizeof(Range);
  }

 private:
  struct Pair {
    uint32_t source;
    uint32_t reader;
  };
  // A block read by a formula; maxBottom is, in the sorted run, the largest bottom row of the
  // implicit subtree whose root the entry is.
  struct Range {
    uint16_t top, bottom, left, right;
    uint32_t reader;
    uint16_t maxBottom;
    bool Contains(CellPos pos) const {
      return pos.row >= top && pos.row <= bottom && pos.col >= left && pos.col <= right;
    }
  };

  // Sorts the unsorted tail of the pairs (ranges) into the sorted run once it is long.
  void SettlePairs();
  void SettleRanges();
  static uint16_t BuildMaxBottom(Range* ranges, std::size_t lo, std::size_t hi);

  // Visits the ranges of the sorted run's subtree [lo, hi) that contain pos: the run is
  // sorted by top row and each middle entry is the root of its half's tree.
  template <class Visit>
  void VisitRanges(std::size_t lo, std::size_t hi, CellPos pos, Visit& visit) const {
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const Range& range = ranges_[mid];
      if (range.maxBottom < pos.row) return;  // nothing below reaches down to pos
      VisitRanges(lo, mid, pos, visit);
      if (range.top > pos.row) return;  // the right half starts lower still
      if (range.Contains(pos)) visit(range.reader);
      lo = mid + 1;
    }
  }

  // pairs_[0 .. pairsSorted_) sorted by source; [pairsSorted_ .. pairCount_) in the order
  // added. The same for the ranges, by top row.
  Pair* pairs_ = nullptr;
  std::size_t pairCount_ = 0;
  std::size_t pairsSorted_ = 0;
  std::size_t pairCapacity_ = 0;
  Range* ranges_ = nullptr;
  std::size_t rangeCount_ = 0;
  std::size_t rangesSorted_ = 0;
  std::size_t rangeCapacity_ = 0;
  // Tail entries the lookups scanned since the last settling.
  mutable std::size_t tailScanned_ = 0;
};

}  // namespace quorex
