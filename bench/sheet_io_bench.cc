// The program's own load and save of the goal sheet: 100,000 numbers and 100,000 formulas
// A1*2+1 ... in column pairs A/B and C/D over rows 1..50000, in a file on this machine's disk.
//
// LoadToReady is Spreadsheet::ReadFile: the file opened and read into fresh tables, the
// overflow spans rebuilt and every formula computed (the sheet destroyed outside the timing).
// LoadAndShow adds what the Load command does next: the window laid out and drawn.
// SaveWithSync is Spreadsheet::WriteFile: a temporary file beside the target, written,
// fsynced, renamed over the target, and the directory fsynced.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/sheet_window.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/test_console.h"
#include "io/native_file.h"

namespace quorex {
namespace {

void IgnoreMessage(std::string_view) {}

// A directory for the file on the disk the program runs from (the current directory, not a
// memory file system), removed at the end.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (std::filesystem::current_path() / "quorex-io-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File() const { return (path_ / "goal.qxs").string(); }

 private:
  std::filesystem::path path_;
};

// The goal sheet, built through StoreCell and computed once.
std::unique_ptr<SheetWindow> GoalSheet() {
  auto sheet = std::make_unique<SheetWindow>();
  if (!sheet->Init()) std::abort();
  for (uint16_t pair = 0; pair < 2; ++pair) {
    const auto numbers = static_cast<uint16_t>(1 + 2 * pair);
    const std::string letters = ColumnLetters(numbers);
    for (uint16_t row = 1; row <= 50000; ++row) {
      TextBuffer none;
      TextBuffer formula;
      if (!formula.Assign(letters + RowText(row) + "*2+1") ||
          !sheet->StoreCell(CellKind::Value, {numbers, row}, false, row * 0.5L, none) ||
          !sheet->StoreCell(CellKind::Formula, {static_cast<uint16_t>(numbers + 1), row}, false, 0,
                            formula)) {
        std::abort();
      }
    }
  }
  sheet->Recalc(false, IgnoreMessage);
  return sheet;
}

struct Fixture {
  Fixture() {
    RegisterCellKinds();
    if (!WriteNativeFile(*GoalSheet(), dir.File()).ok()) std::abort();
  }
  ScriptedConsole console;
  BenchDir dir;
};

void LoadBench(benchmark::State& state, bool show) {
  Fixture fixture;
  const std::string name = fixture.dir.File();
  int32_t cells = 0;
  for (auto _ : state) {
    auto sheet = std::make_unique<SheetWindow>();
    if (ReadNativeFile(*sheet, name).damaged()) std::abort();
    if (show) {
      sheet->SetWindow(1, 1, 2, 80, 23);
      sheet->Activate();
      sheet->Redraw();
    }
    state.PauseTiming();
    cells = sheet->cells().Count();
    if (sheet->cells().CellAt({4, 50000})->Value() != 50000 + 1) std::abort();
    sheet.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = cells;
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(name)));
}

void BM_LoadToReady(benchmark::State& state) { LoadBench(state, false); }
void BM_LoadAndShow(benchmark::State& state) { LoadBench(state, true); }

void BM_SaveWithSync(benchmark::State& state) {
  Fixture fixture;
  const std::string name = fixture.dir.File();
  const std::unique_ptr<SheetWindow> sheet = GoalSheet();
  for (auto _ : state) {
    if (!WriteNativeFile(*sheet, name).ok()) std::abort();
  }
  state.counters["cells"] = sheet->cells().Count();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(name)));
}

BENCHMARK(BM_LoadToReady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithSync)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorex
