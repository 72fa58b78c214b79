// SheetObserver: what a sheet tells whoever shows it while one of its operations works. The
// sheet model draws nothing and waits for no key; its long operations (recalculation, a
// column or row rebuild, deleting a block) report their progress here, and a recalculation
// asked to show its results reports every formula it gave a new result. The window above the
// sheet (app/sheet_window.h) implements it and draws; a sheet nobody shows (the tool, the
// file formats) keeps the default, which does nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "cells/cell_pos.h"

namespace quorex {

class SheetObserver {
 public:
  virtual ~SheetObserver() = default;

  // A long operation begins ("Recalculating cell values", "Deleting block", ...).
  virtual void ShowProgress(std::string_view message) { (void)message; }
  // Called often while it works (cheap for the sheet: once in many steps).
  virtual void ProgressTick() {}
  // The operation whose progress was shown has ended.
  virtual void ClearProgress() {}
  // A recalculation with display gave the formula at pos its result and its span: the text
  // now runs over `span` columns to its right. Called in the order the pass computes.
  virtual void CellRecalculated(CellPos pos, uint16_t span) {
    (void)pos;
    (void)span;
  }
  // A recalculation with display has computed its last formula.
  virtual void RecalcShown() {}
};

// The observer of a sheet nobody shows: it ignores everything.
SheetObserver& QuietObserver();

}  // namespace quorex
