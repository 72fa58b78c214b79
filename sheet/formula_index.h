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

  // Lists pos (nothing when it is already listed). False when memory ran out; the index is
  // then unchanged.
  bool Insert(CellPos pos);
  // For bulk filling: Append adds pos at the end without keeping the order (false when
  // memory ran out, the index unchanged); Sort then restores the order and drops repeats.
  // No other operation may run between the first Append and Sort.
  bool Append(CellPos pos);
  void Sort();
  // Makes sure the next `extra` inserts need no memory; false when it cannot be had.
  bool Reserve(std::size_t extra);
  // Drops every entry and gives the memory back.
  void Clear();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t operator[](std::size_t i) const { return keys_[i]; }

  // Keeps the entries for which keep(pos) is true, in order.
  template <class Keep>
  void Compact(Keep keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (keep(PosOf(keys_[i]))) keys_[out++] = keys_[i];
    }
    size_ = out;
  }

 private:
  bool Grow(std::size_t needed);

  uint32_t* keys_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quorex
