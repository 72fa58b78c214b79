// The data commands on large sheets: Block Sort of the largest block of two columns, every one
// of a sheet's 65,535 rows (random numbers as the key, a label beside each), recorded in the
// history as the command records it; Find across the goal sheet (bench/goal_sheet.h) for a
// word no cell shows and for digits no number shows (every number's text made and searched);
// a chart of 1,000 points laid out on an 80 x 25 screen, as bars and as a line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench/goal_sheet.h"
#include "cells/text_buffer.h"
#include "app/block_chart.h"
#include "console/virtual_screen.h"
#include "sheet/block_sort.h"
#include "sheet/cell_find.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

constexpr uint16_t SortRows = SheetMaxRow;

void BM_SortBlock(benchmark::State& state) {
  ScriptedConsole console;
  SheetWindow sheet;
  sheet.Init();
  sheet.SetWindow(1, 1, 2, 80, 23);
  std::mt19937 random(7);
  for (int row = 1; row <= SortRows; ++row) {
    TextBuffer text;
    sheet.StoreCell(CellKind::Value, CellPos{1, static_cast<uint16_t>(row)}, false,
                    static_cast<Real>(random() % 1000000), text);
    text.Assign("'row " + std::to_string(row));
    sheet.StoreCell(CellKind::Text, CellPos{2, static_cast<uint16_t>(row)}, false, 0, text);
  }
  const Block block{CellPos{1, 1}, CellPos{2, SortRows}};
  for (auto _ : state) {
    const SortResult sorted = sheet.SortRows(block, 1, SortOrder::Ascending);
    state.PauseTiming();
    if (sorted != SortResult::Sorted) state.SkipWithError("the rows did not move");
    sheet.Undo(NoMessage);
    state.ResumeTiming();
  }
  state.counters["rows"] = SortRows;
}
BENCHMARK(BM_SortBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindGoalSheet(benchmark::State& state) {
  GoalSheet goal;
  const char* needle = state.range(0) == 0 ? "total" : "0.25";
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindNext(goal.sheet, CellPos{1, 1}, needle));
  }
  state.SetLabel(needle);
  state.counters["cells"] = goal.sheet.cells().Count();
}
BENCHMARK(BM_FindGoalSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChartThousandPoints(benchmark::State& state) {
  ChartData data;
  data.title = "A1..B1000";
  ChartSeries& series = data.series.emplace_back();
  series.name = "Sales";
  std::mt19937 random(3);
  for (int i = 0; i < 1000; ++i) {
    data.labels.push_back(std::to_string(i + 1));
    series.values.push_back(static_cast<Real>(static_cast<int>(random() % 2000) - 500) / 4);
    series.present.push_back(true);
  }
  const ChartKind kind = state.range(0) == 0 ? ChartKind::Bars : ChartKind::Lines;
  VirtualScreen screen(25, 80);
  for (auto _ : state) {
    LayoutChart(data, kind, ChartColours{}, screen);
    benchmark::DoNotOptimize(screen.Cell(40, 12));
  }
  state.SetLabel(kind == ChartKind::Bars ? "bars" : "lines");
}
BENCHMARK(BM_ChartThousandPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorex
