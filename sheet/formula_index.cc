// Invariants: keys_[0 .. size_) is strictly increasing; capacity_ entries are allocated
// (keys_ is null while capacity_ is 0).
#include "sheet/formula_index.h"

#include <algorithm>
#include <cstring>

#include "console/base/memory.h"

namespace quorex {

FormulaIndex::~FormulaIndex() { Clear(); }

void FormulaIndex::Clear() {
  Release(keys_);
  keys_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

bool FormulaIndex::Grow(std::size_t needed) {
  if (needed <= capacity_) return true;
  std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 64);
  capacity = std::max(capacity, needed);
  auto* keys = static_cast<uint32_t*>(Allocate(capacity * sizeof(uint32_t)));
  if (keys == nullptr) return false;
  if (size_ > 0) std::memcpy(keys, keys_, size_ * sizeof(uint32_t));
  Release(keys_);
  keys_ = keys;
  capacity_ = capacity;
  return true;
}

bool FormulaIndex::Reserve(std::size_t extra) { return Grow(size_ + extra); }

bool FormulaIndex::Insert(CellPos pos) {
  const uint32_t key = KeyOf(pos);
  // Cells are mostly entered in row order: appending is the common case.
  std::size_t at = size_;
  if (size_ > 0 && keys_[size_ - 1] >= key) {
    uint32_t* found = std::lower_bound(keys_, keys_ + size_, key);
    if (*found == key) return true;
    at = static_cast<std::size_t>(found - keys_);
  }
  if (!Grow(size_ + 1)) return false;
  if (at < size_) std::memmove(keys_ + at + 1, keys_ + at, (size_ - at) * sizeof(uint32_t));
  keys_[at] = key;
  ++size_;
  return true;
}

bool FormulaIndex::Append(CellPos pos) {
  if (!Grow(size_ + 1)) return false;
  keys_[size_++] = KeyOf(pos);
  return true;
}

void FormulaIndex::Sort() {
  std::sort(keys_, keys_ + size_);
  size_ = static_cast<std::size_t>(std::unique(keys_, keys_ + size_) - keys_);
}

}  // namespace quorex
