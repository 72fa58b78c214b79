// FormulaIndex: the positions of a sheet's formula cells in row-major order (rows outer,
// columns inner), so that a recalculation visits the formulas in the order of a scan over
// the used area without probing every empty position. The sheet owns one.
//
// The index may hold positions whose cell is no longer a formula (deleted or replaced): the
// recalculation checks each position and drops those (Compact). It never misses a formula
// cell that entered the sheet through StoreCell or a rebuild. Memory comes from the one
// allocation path, so growing can fail softly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cells/cell_pos.h"

namespace quorex {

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

  // Lists pos (a position listed twice counts once). False when memory ran out; the index is
  // then unchanged.
  bool Insert(CellPos pos);
  // Drops every entry and gives the memory back.
  void Clear();

  // Entries, repeats included until the next Sort or Compact.
  std::size_t size() const { return size_; }

  // Puts the entries in row-major order and drops repeats.
  void Sort();

  // Visits the entries in row-major order and keeps those for which keep(pos) answers true.
  // keep may do the caller's work on the position; it must not change the index. Should keep
  // throw, the entries not yet visited stay listed.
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
          std::memmove(index.keys_ + out, index.keys_ + i, (index.size_ - i) * sizeof(uint32_t));
        }
        index.size_ = out + (index.size_ - i);
        index.sorted_ = index.size_;
      }
    } close{*this, out, i};
    for (; i < size_; ++i) {
      const uint32_t key = keys_[i];
      if (keep(PosOf(key))) keys_[out++] = key;
    }
  }

 private:
  bool Grow(std::size_t needed);

  // keys_[0 .. sorted_) is strictly increasing; keys_[sorted_ .. size_) is in the order of
  // insertion. capacity_ entries are allocated (keys_ is null while capacity_ is 0).
  uint32_t* keys_ = nullptr;
  std::size_t sorted_ = 0;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quorex
