// Invariants: pairs_[0 .. pairsSorted_) is sorted by source (readers in any order);
// ranges_[0 .. rangesSorted_) is sorted by top row and each entry's maxBottom is the largest
// bottom of the entries of its implicit subtree (the middle entry of [lo, hi) is the root of
// [lo, hi), its halves the subtrees). The tails after the sorted runs are in the order added
// and are searched entry by entry; they are sorted in once they grow past a small share of
// the run, so that a lookup stays a search of the run and a short scan.
#include "sheet/dependency_index.h"

#include <algorithm>
#include <cstring>

#include "base/memory.h"

namespace quorex {

namespace {

// A tail longer than this and than a 64th of its sorted run is sorted in.
constexpr std::size_t TailLimit = 1024;

// Grows a quiet array to at least `needed` entries; false (array as it was) when memory ran
// out.
template <class T>
bool GrowArray(T*& items, std::size_t count, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return true;
  const std::size_t grown = std::max<std::size_t>({capacity * 2, 64, needed});
  auto* fresh = static_cast<T*>(AllocateQuietly(grown * sizeof(T)));
  if (fresh == nullptr) return false;
  if (count > 0) std::memcpy(static_cast<void*>(fresh), items, count * sizeof(T));
  ReleaseQuietly(items, capacity * sizeof(T));
  items = fresh;
  capacity = grown;
  return true;
}

}  // namespace

KeyList::~KeyList() { ReleaseQuietly(keys_, capacity_ * sizeof(uint32_t)); }

bool KeyList::Grow(std::size_t needed) { return GrowArray(keys_, size_, capacity_, needed); }

void KeyList::Clear() {
  size_ = 0;
  if (capacity_ > 4096) {
    ReleaseQuietly(keys_, capacity_ * sizeof(uint32_t));
    keys_ = nullptr;
    capacity_ = 0;
  }
}

void KeyList::Shift(const LineShift& shift) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    const uint32_t key = DependencyIndex::ShiftedKey(keys_[i], shift);
    if (key != 0) keys_[kept++] = key;
  }
  size_ = kept;
}

DependencyIndex::~DependencyIndex() { Clear(); }

bool DependencyIndex::Shift(const LineShift& shift, KeyList& recompute) {
  bool kept = true;
  // The pairs, compacted in place; the count of those kept from the sorted run is its new
  // length.
  std::size_t out = 0;
  std::size_t sortedOut = 0;
  for (std::size_t i = 0; i < pairCount_; ++i) {
    const uint32_t reader = ShiftedKey(pairs_[i].reader, shift);
    if (reader == 0) continue;
    const uint32_t source = ShiftedKey(pairs_[i].source, shift);
    if (source == 0) {
      kept = recompute.Push(reader) && kept;
      continue;
    }
    pairs_[out++] = Pair{source, reader};
    if (i < pairsSorted_) sortedOut = out;
  }
  pairCount_ = out;
  pairsSorted_ = sortedOut;

  const bool columns = shift.axis == LineAxis::Column;
  out = 0;
  sortedOut = 0;
  for (std::size_t i = 0; i < rangeCount_; ++i) {
    Range range = ranges_[i];
    const uint32_t reader = ShiftedKey(range.reader, shift);
    if (reader == 0) continue;
    uint16_t& low = columns ? range.left : range.top;
    uint16_t& high = columns ? range.right : range.bottom;
    const int length = high - low;
    const bool across = low <= shift.line && shift.line <= high;
    if (!shift.Span(low, high)) {
      // Nothing of the block stays: the reading goes, and its reader is computed again.
      kept = recompute.Push(reader) && kept;
      continue;
    }
    // Another content or another shape: the reader may give another result.
    if (across || high - low != length) kept = recompute.Push(reader) && kept;
    range.reader = reader;
    range.maxBottom = range.bottom;
    ranges_[out++] = range;
    if (i < rangesSorted_) sortedOut = out;
  }
  rangeCount_ = out;
  rangesSorted_ = sortedOut;
  BuildMaxBottom(ranges_, 0, rangesSorted_);
  tailScanned_ = 0;
  return kept;
}

void DependencyIndex::Clear() {
  ReleaseQuietly(pairs_, pairCapacity_ * sizeof(Pair));
  ReleaseQuietly(ranges_, rangeCapacity_ * sizeof(Range));
  pairs_ = nullptr;
  ranges_ = nullptr;
  pairCount_ = pairsSorted_ = pairCapacity_ = 0;
  rangeCount_ = rangesSorted_ = rangeCapacity_ = 0;
  tailScanned_ = 0;
}

bool DependencyIndex::AddCell(CellPos source, CellPos reader) {
  if (!GrowArray(pairs_, pairCount_, pairCapacity_, pairCount_ + 1)) return false;
  pairs_[pairCount_++] = Pair{FormulaIndex::KeyOf(source), FormulaIndex::KeyOf(reader)};
  if (!deferSettling && pairCount_ - pairsSorted_ > TailLimit + pairsSorted_ / 64) SettlePairs();
  return true;
}

bool DependencyIndex::AddBlock(CellPos first, CellPos second, CellPos reader) {
  if (!GrowArray(ranges_, rangeCount_, rangeCapacity_, rangeCount_ + 1)) return false;
  Range& range = ranges_[rangeCount_++];
  range.top = std::min(first.row, second.row);
  range.bottom = std::max(first.row, second.row);
  range.left = std::min(first.col, second.col);
  range.right = std::max(first.col, second.col);
  range.reader = FormulaIndex::KeyOf(reader);
  range.maxBottom = range.bottom;
  if (!deferSettling && rangeCount_ - rangesSorted_ > 64 + rangesSorted_ / 8) SettleRanges();
  return true;
}

void DependencyIndex::SettlePairs() {
  const auto bySource = [](const Pair& a, const Pair& b) { return a.source < b.source; };
  Pair* const tail = pairs_ + pairsSorted_;
  Pair* const end = pairs_ + pairCount_;
  // Formulas are mostly added in position order and read cells near them: the tail often
  // comes sorted already.
  if (!std::is_sorted(tail, end, bySource)) std::sort(tail, end, bySource);
  if (pairsSorted_ > 0 && bySource(*tail, tail[-1]))
    std::inplace_merge(pairs_, tail, end, bySource);
  pairsSorted_ = pairCount_;
}

uint16_t DependencyIndex::BuildMaxBottom(Range* ranges, std::size_t lo, std::size_t hi) {
  if (lo >= hi) return 0;
  const std::size_t mid = lo + (hi - lo) / 2;
  const uint16_t below =
      std::max(BuildMaxBottom(ranges, lo, mid), BuildMaxBottom(ranges, mid + 1, hi));
  ranges[mid].maxBottom = std::max(ranges[mid].bottom, below);
  return ranges[mid].maxBottom;
}

void DependencyIndex::SettleRanges() {
  std::sort(ranges_, ranges_ + rangeCount_,
            [](const Range& a, const Range& b) { return a.top < b.top; });
  BuildMaxBottom(ranges_, 0, rangeCount_);
  rangesSorted_ = rangeCount_;
}

}  // namespace quorex
