// Column and row operations on the goal sheet (100,000 numbers and 100,000 formulas A1*2+1 ...
// in the column pairs A/B and C/D, 50,000 rows each), from the answer to the question to the
// redrawn window presented through the curses backend: every cell moves or is refiled, every
// formula is shifted where it must be, the spans are built again and every formula
// recalculated. Each operation is undone outside the timing. Argument 1: the sheet loaded from
// a file (its cells placed as the loader places them), 0: built in memory.
#include <benchmark/benchmark.h>

#include "app/sheet_window.h"
#include "bench/goal_sheet.h"

namespace quorex {
namespace {

// Times `operation` on the goal sheet from the call to the presented window; `restore` puts
// the goal sheet back outside the timing.
template <class Operation, class Restore>
void TimeOperation(benchmark::State& state, Operation operation, Restore restore) {
  GoalSheet goal(state.range(0) != 0);
  for (auto _ : state) {
    goal.Check(state, operation(goal.sheet));
    goal.Present();
    state.PauseTiming();
    restore(goal);
    state.ResumeTiming();
  }
  state.counters["cells"] = goal.sheet.cells().Count();
}

void BM_InsertColumn(benchmark::State& state) {
  TimeOperation(
      state, [](SheetWindow& sheet) { return sheet.InsertLine(LineAxis::Column, 2, NoMessage); },
      [&](GoalSheet& goal) {
        goal.Check(state, goal.sheet.DeleteLine(LineAxis::Column, 2, NoMessage));
      });
}
BENCHMARK(BM_InsertColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteColumn(benchmark::State& state) {
  // Column B: its formulas go, C and D move left and D's formulas follow C.
  TimeOperation(
      state, [](SheetWindow& sheet) { return sheet.DeleteLine(LineAxis::Column, 2, NoMessage); },
      [&](GoalSheet& goal) {
        goal.Check(state, goal.sheet.InsertLine(LineAxis::Column, 2, NoMessage));
        for (int row = 1; row <= GoalRows; ++row) goal.Formula(2, row);
        goal.Settle();
      });
}
BENCHMARK(BM_DeleteColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InsertRow(benchmark::State& state) {
  // Before row 1: every cell moves and every formula is shifted.
  TimeOperation(
      state, [](SheetWindow& sheet) { return sheet.InsertLine(LineAxis::Row, 1, NoMessage); },
      [&](GoalSheet& goal) {
        goal.Check(state, goal.sheet.DeleteLine(LineAxis::Row, 1, NoMessage));
      });
}
BENCHMARK(BM_InsertRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteRow(benchmark::State& state) {
  TimeOperation(
      state, [](SheetWindow& sheet) { return sheet.DeleteLine(LineAxis::Row, 1, NoMessage); },
      [&](GoalSheet& goal) {
        goal.Check(state, goal.sheet.InsertLine(LineAxis::Row, 1, NoMessage));
        goal.Row(1, 1);
        goal.Row(3, 1);
        goal.Settle();
      });
}
BENCHMARK(BM_DeleteRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quorex
