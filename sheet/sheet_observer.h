// SheetObserver: what a sheet tells whoever shows it while one of its operations works. The
// sheet model draws nothing and waits for no key; its long operations (recalculation, a
// column or row rebuild, deleting a block, a sort) report their progress here, and a
// recalculation asked to show its results asks which positions are shown and has those its
// results changed drawn again. The window above the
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
  // The positions the observer shows (a window's visible range): a recalculation with
  // display tells it of the results that fall inside. The quiet observer shows A1 and draws
  // nothing.
  virtual Block ShownBlock() const { return Block{{1, 1}, {1, 1}}; }
  // A recalculation with display changed what a shown position shows: draw it again.
  virtual void RedrawCell(CellPos pos) { (void)pos; }
  // The same for every shown position of a block, row by row, each row left to right.
  virtual void RedrawBlock(const Block& block) { (void)block; }
  // A recalculation with display has computed its last formula.
  virtual void RecalcShown() {}
};

// The observer of a sheet nobody shows: it ignores everything.
SheetObserver& QuietObserver();

}  // namespace quorex
