// Entries arrive mostly in row order (typing, block copies walk rows from the top): those
// extend the sorted run at no cost. Others wait in an unsorted tail that is sorted in when it
// grows long, and always before the entries are visited, so an insert costs O(log n)
// amortised whatever the order.
#include "sheet/formula_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/memory.h"
#include "base/radix_sort.h"

namespace quorex {

FormulaIndex::~FormulaIndex() { Clear(); }

void FormulaIndex::Clear() {
  Release(entries_);
  entries_ = nullptr;
  sorted_ = 0;
  size_ = 0;
  capacity_ = 0;
  marked_ = false;
  spansUnmarked_ = false;
}

void FormulaIndex::Swap(FormulaIndex& other) noexcept {
  std::swap(entries_, other.entries_);
  std::swap(sorted_, other.sorted_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(cellsMark_, other.cellsMark_);
  std::swap(spansMark_, other.spansMark_);
  std::swap(marked_, other.marked_);
  std::swap(spansUnmarked_, other.spansUnmarked_);
}

bool FormulaIndex::Grow(std::size_t needed) {
  if (needed <= capacity_) return true;
  const std::size_t capacity = std::max<std::size_t>({capacity_ * 2, 64, needed});
  auto* entries = static_cast<Entry*>(Allocate(capacity * sizeof(Entry)));
  if (entries == nullptr) return false;
  if (size_ > 0) std::memcpy(entries, entries_, size_ * sizeof(Entry));
  Release(entries_);
  entries_ = entries;
  capacity_ = capacity;
  return true;
}

bool FormulaIndex::Insert(CellPos pos) {
  const uint32_t key = KeyOf(pos);
  if (sorted_ == size_ && sorted_ > 0 && entries_[sorted_ - 1].key == key) return true;
  if (!Grow(size_ + 1)) return false;
  entries_[size_++] = Entry{key, NoWidth, 0, nullptr};
  if (sorted_ + 1 == size_ && (sorted_ == 0 || entries_[sorted_ - 1].key < key)) {
    ++sorted_;
  } else if (size_ - sorted_ > 4096 + sorted_ / 2) {
    Sort();
  }
  return true;
}

bool FormulaIndex::Record(CellPos pos, Cell* cell) {
  const uint32_t key = KeyOf(pos);
  if (!Grow(size_ + 1)) return false;
  entries_[size_++] = Entry{key, NoWidth, 0, cell};
  if (sorted_ + 1 == size_ && (sorted_ == 0 || entries_[sorted_ - 1].key < key)) ++sorted_;
  return true;
}

bool FormulaIndex::Append(CellPos pos, Cell* cell, uint16_t width, uint16_t span) {
  if (!Grow(size_ + 1)) return false;
  entries_[size_++] = Entry{KeyOf(pos), width, span, cell};
  sorted_ = size_;
  return true;
}

namespace {

// Below this many entries a comparison sort is as quick as counting.
constexpr std::size_t RadixThreshold = 4096;

}  // namespace

void FormulaIndex::Sort() {
  if (sorted_ == size_) return;
  const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  const std::size_t tail = size_ - sorted_;
  // Many entries in no order (a rebuild from the cell table): counted into place when room
  // for a copy can be had, else compared.
  Entry* spare =
      tail >= RadixThreshold ? static_cast<Entry*>(AllocateQuietly(tail * sizeof(Entry))) : nullptr;
  if (spare != nullptr) {
    const Entry* const sorted =
        RadixSort(entries_ + sorted_, spare, tail, [](const Entry& entry) { return entry.key; });
    if (sorted != entries_ + sorted_) std::memcpy(entries_ + sorted_, sorted, tail * sizeof(Entry));
    ReleaseQuietly(spare, tail * sizeof(Entry));
  } else {
    std::sort(entries_ + sorted_, entries_ + size_, byKey);
  }
  std::inplace_merge(entries_, entries_ + sorted_, entries_ + size_, byKey);
  const auto sameKey = [](const Entry& a, const Entry& b) { return a.key == b.key; };
  size_ = static_cast<std::size_t>(std::unique(entries_, entries_ + size_, sameKey) - entries_);
  sorted_ = size_;
}

}  // namespace quorex
