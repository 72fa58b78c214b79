// Recalculation after an entry, with Autocalc on, from the entry to the last changed cell drawn
// and presented through the curses backend: in the goal sheet, an input read by 1,000 formulas;
// in W5 (10^6 numbers and 10^6 formulas A1*2+1 in 40 column pairs of 25,000 rows), one input
// of one formula; and the pass over every formula of W5 beside it, and the memory W5 takes per
// number and per formula (the dependency index included). A settled sheet's F9 too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/text_conv.h"
#include "bench/goal_sheet.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// One entry as cell entry makes it with Autocalc on: the text stored, the pass, the screen
// presented.
void Entry(GoalSheet& goal, CellPos at, const std::string& text) {
  TextBuffer buffer;
  buffer.Assign(text);
  goal.sheet.EnterText(at, buffer);
  goal.sheet.Recalc(true, NoMessage);
  goal.Present();
}

// The goal sheet with 1,000 formulas F1..F1000 reading A1; each entry gives A1 a new number.
void BM_EntryReadBy1000(benchmark::State& state) {
  GoalSheet goal;
  for (int row = 1; row <= 1000; ++row) {
    TextBuffer text;
    text.Assign("A1*" + std::to_string(row) + "+1");
    goal.sheet.StoreCell(CellKind::Formula, CellPos{6, static_cast<uint16_t>(row)}, false, 0, text);
  }
  goal.Settle();
  Entry(goal, CellPos{1, 1}, "1");  // the dependency index is built at the first entry
  int n = 0;
  for (auto _ : state) Entry(goal, CellPos{1, 1}, std::to_string(++n % 7));
}
BENCHMARK(BM_EntryReadBy1000)->Unit(benchmark::kMicrosecond);

// Resident memory of the process in bytes.
double Resident() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

constexpr int W5Pairs = 40;
constexpr int W5Rows = 25000;

// W5 in a goal sheet's window: the numbers first, then the formulas, with the memory each adds.
struct W5 {
  W5() {
    goal.sheet.Zap();
    const double empty = Resident();
    TextBuffer none;
    for (int row = 1; row <= W5Rows; ++row) {
      for (int pair = 0; pair < W5Pairs; ++pair) {
        goal.sheet.StoreCell(
            CellKind::Value,
            CellPos{static_cast<uint16_t>(2 * pair + 1), static_cast<uint16_t>(row)}, false,
            row * 0.5L, none);
      }
    }
    const double numbers = Resident();
    for (int row = 1; row <= W5Rows; ++row) {
      for (int pair = 0; pair < W5Pairs; ++pair) goal.Formula(2 * pair + 2, row);
    }
    goal.Settle();
    goal.sheet.Recalc(true, NoMessage);  // builds the dependency index
    const double formulas = Resident();
    bytesPerNumber = (numbers - empty) / (W5Pairs * W5Rows);
    bytesPerFormula = (formulas - numbers) / (W5Pairs * W5Rows);
    indexBytesPerFormula = static_cast<double>(goal.sheet.DependencyBytes()) / (W5Pairs * W5Rows);
  }
  GoalSheet goal;
  double bytesPerNumber = 0;
  double bytesPerFormula = 0;
  double indexBytesPerFormula = 0;
};

W5& SharedW5() {
  static W5* w5 = new W5();
  return *w5;
}

// One number of W5 changed: one formula computed.
void BM_EntryW5(benchmark::State& state) {
  W5& w5 = SharedW5();
  int n = 0;
  for (auto _ : state) {
    ++n;
    Entry(w5.goal,
          CellPos{static_cast<uint16_t>(1 + 2 * (n % W5Pairs)), static_cast<uint16_t>(1 + n % 20)},
          std::to_string(n));
  }
  state.counters["bytes/number"] = w5.bytesPerNumber;
  state.counters["bytes/formula"] = w5.bytesPerFormula;
  state.counters["index bytes/formula"] = w5.indexBytesPerFormula;
}
BENCHMARK(BM_EntryW5)->Unit(benchmark::kMicrosecond);

// The pass over every formula of W5.
void BM_RecalcEverythingW5(benchmark::State& state) {
  W5& w5 = SharedW5();
  for (auto _ : state) w5.goal.sheet.RecalcEverything(false, NoMessage);
  state.counters["formulas/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalcEverythingW5)->Unit(benchmark::kMillisecond);

// F9 on the settled goal sheet.
void BM_RecalcSettledGoalSheet(benchmark::State& state) {
  GoalSheet goal;
  goal.sheet.Recalc(false, NoMessage);
  for (auto _ : state) goal.sheet.Recalc(true, NoMessage);
}
BENCHMARK(BM_RecalcSettledGoalSheet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorex
