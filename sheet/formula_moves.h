// FormulaMoves: what a column or row operation keeps of every formula cell it shifts: the
// cell, its result before the move and, beside the cell's own text and compiled form, the
// other ones (the shifted ones until they are swapped into the cell, the old ones afterwards).
// Swapping texts and results back and forth asks for no memory, so the operation can be undone at
// any point of its own, and later by the history (sheet/history.h), which keeps the moves of a
// step.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "base/memory.h"
#include "base/real.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"

namespace quorex {

struct FormulaMove {
  FormulaCell* cell = nullptr;
  bool error = false;
  Real value = 0;
  bool shifted = false;  // `text` and `form` hold a text and its compiled form to swap
  TextBuffer text;
  SmallBlock form;
};

// A fixed number of FormulaMoves from the allocation path, owned.
class FormulaMoves {
 public:
  explicit FormulaMoves(std::size_t capacity = 0)
      : items_(capacity == 0 ? nullptr
                             : static_cast<FormulaMove*>(Allocate(capacity * sizeof(FormulaMove)))),
        capacity_(capacity) {}
  FormulaMoves(FormulaMoves&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ~FormulaMoves() {
    for (std::size_t i = 0; i < size_; ++i) items_[i].~FormulaMove();
    Release(items_);
  }
  FormulaMoves(const FormulaMoves&) = delete;
  FormulaMoves& operator=(const FormulaMoves&) = delete;
  FormulaMoves& operator=(FormulaMoves&& other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }

  bool Valid() const { return capacity_ == 0 || items_ != nullptr; }
  // A new item at the end; there is room for `capacity` of them.
  FormulaMove& Add() { return *::new (&items_[size_++]) FormulaMove(); }
  FormulaMove* begin() { return items_; }
  FormulaMove* end() { return items_ + size_; }
  std::size_t size() const { return size_; }

  // Puts the other texts and their compiled forms into their cells, the cells' own taking
  // their place.
  void SwapTexts() {
    // The cells lie wherever they were allocated: each is asked for some moves ahead.
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < size_; ++i) {
      if (i + Ahead < size_) __builtin_prefetch(items_[i + Ahead].cell, 1);
      FormulaMove& move = items_[i];
      if (move.shifted) move.cell->ExchangeText(move.text, move.form);
    }
  }
  // Exchanges every cell's result with the kept one.
  void SwapResults() {
    for (FormulaMove& move : *this) {
      const bool error = move.cell->HasError();
      const Real value = move.cell->Value();
      move.cell->SetResult(move.error, move.value);
      move.error = error;
      move.value = value;
    }
  }

 private:
  FormulaMove* items_;
  std::size_t size_ = 0;
  std::size_t capacity_;
};

}  // namespace quorex
