// Undo and redo on the goal sheet (bench/goal_sheet.h): of a block delete of 100,000 cells
// (columns A and B) and of a column insert before B, each from the key to the redrawn window
// presented through the curses backend; and the history's memory for one step of each, and
// for a single-cell entry.
#include <benchmark/benchmark.h>

#include <string>

#include "app/sheet_window.h"
#include "bench/goal_sheet.h"
#include "cells/text_buffer.h"
#include "sheet/history.h"

namespace quorex {
namespace {

// Times the undo (or the redo) of the step `change` makes; the other direction runs outside
// the timing. Reports the bytes the history holds for the step.
template <class Change>
void UndoRedo(benchmark::State& state, bool undo, Change change) {
  GoalSheet goal;
  {
    const ChangeStep step(goal.sheet, StepDrawing::Grid, CellPos{1, 1});
    change(goal.sheet);
  }
  if (!goal.sheet.history().CanUndo()) state.SkipWithError("no step was recorded");
  if (!undo) goal.sheet.Undo(NoMessage);
  for (auto _ : state) {
    const bool done = undo ? goal.sheet.Undo(NoMessage) : goal.sheet.Redo(NoMessage);
    goal.Present();
    state.PauseTiming();
    if (!done) state.SkipWithError("nothing to exchange");
    undo ? goal.sheet.Redo(NoMessage) : goal.sheet.Undo(NoMessage);
    state.ResumeTiming();
  }
  state.counters["cells"] = goal.sheet.cells().Count();
  state.counters["step_bytes"] = static_cast<double>(goal.sheet.history().Bytes());
}

void DeleteBlock(SheetWindow& sheet) {
  bool deleted = false;
  sheet.DeleteBlock(Block(CellPos{1, 1}, CellPos{2, GoalRows}), deleted);
  sheet.UpdateExtent(sheet.lastUsed);
}

void InsertColumn(SheetWindow& sheet) { sheet.InsertLine(LineAxis::Column, 2, NoMessage); }

void BM_UndoBlockDelete(benchmark::State& state) { UndoRedo(state, true, DeleteBlock); }
void BM_RedoBlockDelete(benchmark::State& state) { UndoRedo(state, false, DeleteBlock); }
void BM_UndoColumnInsert(benchmark::State& state) { UndoRedo(state, true, InsertColumn); }
void BM_RedoColumnInsert(benchmark::State& state) { UndoRedo(state, false, InsertColumn); }
BENCHMARK(BM_UndoBlockDelete)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RedoBlockDelete)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoColumnInsert)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RedoColumnInsert)->Unit(benchmark::kMillisecond)->Iterations(10);

// One cell entry as a step, over an empty position and over a number: the history's bytes
// per step.
void BM_CellEntryStep(benchmark::State& state) {
  const bool overNumber = state.range(0) != 0;
  GoalSheet goal;
  int64_t steps = 0;
  for (auto _ : state) {
    // Column A holds numbers, column H nothing.
    const CellPos at{static_cast<uint16_t>(overNumber ? 1 : 8), static_cast<uint16_t>(steps + 1)};
    TextBuffer text;
    text.Assign(std::to_string(steps));
    {
      const ChangeStep step(goal.sheet, StepDrawing::CursorRow, at);
      goal.sheet.EnterText(at, text);
    }
    ++steps;
    if (steps == SheetHistory::MaxSteps) {
      state.PauseTiming();
      goal.sheet.history().Clear();
      steps = 0;
      state.ResumeTiming();
    }
  }
  const SheetHistory& history = goal.sheet.history();
  state.counters["bytes_per_step"] =
      history.Steps() == 0 ? 0 : static_cast<double>(history.Bytes()) / history.Steps();
}
BENCHMARK(BM_CellEntryStep)->Arg(0)->Arg(1)->Iterations(900);

}  // namespace
}  // namespace quorex
