// Entries arrive mostly in row order (typing, block copies walk rows from the top): those
// extend the sorted run at no cost. Others wait in an unsorted tail that is sorted in when it
// grows long, and always before the entries are visited, so an insert costs O(log n)
// amortised whatever the order.
#include "sheet/formula_index.h"

#include <algorithm>
#include <cstring>

#include "console/base/memory.h"

namespace quorex {

FormulaIndex::~FormulaIndex() { Clear(); }

void FormulaIndex::Clear() {
  Release(keys_);
  keys_ = nullptr;
  sorted_ = 0;
  size_ = 0;
  capacity_ = 0;
}

bool FormulaIndex::Grow(std::size_t needed) {
  if (needed <= capacity_) return true;
  const std::size_t capacity = std::max<std::size_t>({capacity_ * 2, 64, needed});
  auto* keys = static_cast<uint32_t*>(Allocate(capacity * sizeof(uint32_t)));
  if (keys == nullptr) return false;
  if (size_ > 0) std::memcpy(keys, keys_, size_ * sizeof(uint32_t));
  Release(keys_);
  keys_ = keys;
  capacity_ = capacity;
  return true;
}

bool FormulaIndex::Insert(CellPos pos) {
  const uint32_t key = KeyOf(pos);
  if (sorted_ == size_ && sorted_ > 0 && keys_[sorted_ - 1] == key) return true;
  if (!Grow(size_ + 1)) return false;
  keys_[size_++] = key;
  if (sorted_ + 1 == size_ && (sorted_ == 0 || keys_[sorted_ - 1] < key)) {
    ++sorted_;
  } else if (size_ - sorted_ > 4096 + sorted_ / 2) {
    Sort();
  }
  return true;
}

void FormulaIndex::Sort() {
  if (sorted_ == size_) return;
  std::sort(keys_ + sorted_, keys_ + size_);
  std::inplace_merge(keys_, keys_ + sorted_, keys_ + size_);
  size_ = static_cast<std::size_t>(std::unique(keys_, keys_ + size_) - keys_);
  sorted_ = size_;
}

}  // namespace quorex
