// Column and row operations on the goal sheet (100,000 numbers and 100,000 formulas A1*2+1 ...
// in the column pairs A/B and C/D, 50,000 rows each), from the answer to the question to the
// redrawn window presented through the curses backend: every cell moves or is refiled, every
// formula is shifted where it must be, the spans are built again and every formula
// recalculated. Each operation is undone outside the timing.
#include <benchmark/benchmark.h>


#include "bench/goal_sheet.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

void Report(benchmark::State& state, const GoalSheet& goal) {
  state.counters["cells"] = goal.sheet.cells().Count();
}

void BM_InsertColumn(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Column, 2, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Column, 2, NoMessage));
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_InsertColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteColumn(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    // Column B: its formulas go, C and D move left and D's formulas follow C.
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Column, 2, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Column, 2, NoMessage));
    for (int row = 1; row <= GoalRows; ++row) goal.Formula(2, row);
    goal.Settle();
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_DeleteColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InsertRow(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    // Before row 1: every cell moves and every formula is shifted.
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Row, 1, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Row, 1, NoMessage));
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteRow(benchmark::State& state) {
  GoalSheet goal;
  for (auto _ : state) {
    goal.Check(state, goal.sheet.DeleteLine(LineAxis::Row, 1, NoMessage));
    goal.Present();
    state.PauseTiming();
    goal.Check(state, goal.sheet.InsertLine(LineAxis::Row, 1, NoMessage));
    goal.Row(1, 1);
    goal.Row(3, 1);
    goal.Settle();
    state.ResumeTiming();
  }
  Report(state, goal);
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quorex
