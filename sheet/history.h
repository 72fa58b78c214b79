// SheetHistory: the undo and redo history of one sheet, a list of steps, one for every command
// that changed the sheet. The history lives beside the sheet's contents (a member of the
// Spreadsheet that Init, Done and the in-memory rebuilds leave alone); a new sheet object, as
// Load and Close make, starts a new one.
//
// A step holds what the sheet had on the other side of it: before the step while it is done,
// after it while it is undone. Undo and redo both exchange the step's contents with the
// sheet's, so neither asks for memory, and nothing is copied that the change did not already
// take out of the sheet: a deleted cell moves into the step as it is, a column or row
// operation hands over the tables it rebuilt, Zap the tables it emptied. Only the format steps
// copy (the few format ranges) before they change the table.
//
// Recording is quiet: a step that cannot get the memory it needs clears the whole history (no
// "Out of memory" for it), and the change goes on as before. The history keeps at most
// MaxSteps steps and about MaxBytes bytes, dropping the oldest first.
//
// The states the history passes through have numbers; the one last saved (or loaded, or left
// by Zap) is remembered, so the sheet's changed mark can follow undo and redo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/line_shift.h"
#include "cells/overflow_table.h"
#include "cells/width_table.h"
#include "sheet/formula_index.h"
#include "sheet/formula_moves.h"

namespace quorex {

class Spreadsheet;

// How much of the window an undone or redone step is drawn again in: what its command draws.
enum class StepDrawing : uint8_t {
  CursorRow,  // the changed cell's row, from its column to the window's right edge
  Grid,       // the grid
  Window,     // the whole window, laid out again (widths, columns and rows, the whole sheet)
};

// One position as a step keeps it: the cell that stood there (owned by the step), or null.
struct CellImage {
  CellPos pos;
  Cell* cell = nullptr;
};

// The whole sheet on the other side of a column or row operation or of Zap: its tables, its
// formula index and the flags they go with. For a column or row operation `cells` holds the
// cells of the deleted line (the other cells move between the sheet's table and this one by
// `shift`), `moves` the formulas' other texts and results, and `widths` is there for columns
// only; for Zap every table is here whole.
struct TablesImage {
  TablesImage(CellTable&& cells, std::optional<WidthTable>&& widths, FormatTable&& formats,
              OverflowTable&& overflow)
      : cells(std::move(cells)),
        widths(std::move(widths)),
        formats(std::move(formats)),
        overflow(std::move(overflow)) {}

  CellTable cells;
  std::optional<WidthTable> widths;
  FormatTable formats;
  OverflowTable overflow;
  FormulaIndex index;
  bool indexComplete = true;
  bool formulaDisplay = false;
  bool autoCalc = false;
  bool lines = false;  // a column or row operation: cells move by `shift`
  LineShift shift;
  FormulaMoves moves;
};

// A TablesImage of the tables given (moved in), asked for quietly: null, the tables left
// where they were, when memory ran out.
Owned<TablesImage> MakeTablesImage(CellTable&& cells, std::optional<WidthTable>&& widths,
                                   FormatTable&& formats, OverflowTable&& overflow);

// The tables a step exchanges whole, when it has any.
struct StepTables {
  Owned<FormatTable> formats;  // a format step: the ranges on the other side
  Block formatBlock;           // the positions whose formats the step changed
  Owned<WidthTable> widths;    // a width change: the widths on the other side
  Owned<TablesImage> whole;    // a column or row operation, Zap
};

// One step. Its cell images are exchanged in reverse order for an undo and in order for a
// redo, each with the cell at its position; lastUsed is exchanged with the sheet's.
struct HistoryStep {
  uint32_t state = 0;  // the number of the state the step leads to
  StepDrawing drawing = StepDrawing::CursorRow;
  CellPos focus;     // where the cursor goes: the first changed cell
  CellPos lastUsed;  // the sheet's lastUsed on the other side
  uint32_t count = 0;         // cell images: `first`, then more[0 .. count - 2]
  uint32_t moreCapacity = 0;  // room in `more`
  uint32_t bytes = 0;         // what the step holds (bounded by MaxBytes)
  CellImage first;
  CellImage* more = nullptr;
  Owned<StepTables> tables;

  CellImage& Image(uint32_t i) { return i == 0 ? first : more[i - 1]; }
  bool Empty() const { return count == 0 && tables == nullptr; }
};

class SheetHistory {
 public:
  static constexpr uint32_t MaxSteps = 1000;
  static constexpr std::size_t MaxBytes = std::size_t{64} << 20;

  SheetHistory() = default;
  ~SheetHistory();
  SheetHistory(const SheetHistory&) = delete;
  SheetHistory& operator=(const SheetHistory&) = delete;

  bool CanUndo() const { return done_ > 0; }
  // Steps done (those an undo can reach).
  uint32_t StepsDone() const { return done_; }
  bool CanRedo() const { return done_ < count_; }
  // Steps kept (done and undone), and the bytes they hold (steps, images, the cells and
  // tables kept in them, as far as the history can tell).
  uint32_t Steps() const { return count_; }
  std::size_t Bytes() const { return bytes_; }

  // Whether the sheet is in the state last marked saved.
  bool AtSaved() const { return state_ == saved_; }
  // The present state is the one on disk (saved, loaded, or left by Zap).
  void MarkSaved() { saved_ = state_; }
  // The present state is not the one on disk, though no step led to it. Inside an open step
  // nothing is done: the step's end leads to a new state anyway.
  void MarkUnsaved() {
    if (depth_ == 0 && saved_ == state_) saved_ = NoState;
  }
  // Drops every step; the present state counts as a new one, reached by no step.
  void Clear();
  // The invariants of the step list (at most MaxSteps steps in the ring, none empty, states
  // increasing from the base, the present state that of the last done step, the bytes their
  // sum): asserted by debug builds after each change of the list, O(Steps()).
  bool Sound() const;

  // ---- Recording, for the sheet's operations ----

  // Opens a step (a command begins): the recording calls below add to it until End. Calls
  // nest; only the outermost pair opens and ends. lastUsed is the sheet's before the change.
  void Begin(StepDrawing drawing, CellPos focus, CellPos lastUsed);
  // Ends the outermost step: kept when it recorded anything (the redo steps are dropped and,
  // past the bounds, the oldest), dropped when it recorded nothing or when `nothingChanged`.
  // A step dropped so that had taken cells out of the sheet clears the history, since the
  // sheet may now hold other cell objects than the ones the older steps know.
  void End(bool nothingChanged);
  // True while a step is open and recording.
  bool Recording() const { return open_ != nullptr; }
  // Takes the cell that stood at pos before the change (null: none). Not recording, or when
  // the step already holds pos as its last image, the cell is destroyed as a deletion would.
  void KeepCell(CellPos pos, Owned<Cell> cell);
  // Makes room for `more` cell images at once.
  void ReserveCells(std::size_t more);
  // The format ranges before a change of the block's formats: copied at the step's first
  // format change.
  void KeepFormats(const FormatTable& formats, const Block& block);
  // The widths before a width change (moved in), and the whole tables before a column or
  // row operation or Zap. Not recording, they are destroyed.
  void KeepWidths(WidthTable&& widths);
  void KeepTables(Owned<TablesImage> tables);
  // Adds to the bytes an open step is counted with (what KeepTables' tables hold).
  void CountBytes(std::size_t bytes);

  // ---- Undo and redo, for the sheet ----

  // The step an undo (a redo) exchanges, or null when there is none.
  HistoryStep* UndoStep() const;
  HistoryStep* RedoStep() const;
  // The step UndoStep (RedoStep) gave has been exchanged.
  void Undone();
  void Redone();

 private:
  static constexpr uint32_t NoState = 0;

  // The i-th kept step, oldest first.
  HistoryStep*& At(uint32_t i) const { return ring_[(head_ + i) % MaxSteps]; }
  // Gives up recording for lack of memory: the open step and every kept one go.
  void Fail();
  // Destroys a step with every cell and table it holds.
  static void Destroy(HistoryStep* step);
  // Drops the oldest kept step (its state can no longer be reached).
  void DropOldest();
  // Drops the steps that could be redone.
  void DropRedo();
  // The bytes a held cell takes.
  static std::size_t CellBytes(const Cell* cell);

  HistoryStep** ring_ = nullptr;  // MaxSteps slots, asked for with the first step
  uint32_t head_ = 0;             // slot of the oldest step
  uint32_t count_ = 0;            // steps kept
  uint32_t done_ = 0;             // of them, the ones done (the rest can be redone)
  std::size_t bytes_ = 0;
  HistoryStep* open_ = nullptr;
  int depth_ = 0;         // nesting of Begin
  bool failed_ = false;   // the open command's recording was given up
  uint32_t state_ = 1;    // the present state
  uint32_t saved_ = 1;    // the state on disk, NoState when none is reachable
  uint32_t base_ = 1;     // the state before the oldest kept step
  uint32_t nextState_ = 2;
};

// A command's step on a sheet, open while the object lives (SheetHistory::Begin and End).
// Cancel tells that the command changed nothing after all.
class ChangeStep {
 public:
  ChangeStep(Spreadsheet& sheet, StepDrawing drawing, CellPos focus);
  ~ChangeStep();
  ChangeStep(const ChangeStep&) = delete;
  ChangeStep& operator=(const ChangeStep&) = delete;

  void Cancel() { nothingChanged_ = true; }

 private:
  SheetHistory& history_;
  bool nothingChanged_ = false;
};

}  // namespace quorex
