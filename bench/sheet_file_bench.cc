// Saving and loading sheet files through the object stream, over a real file and over
// memory: the goal sheet (100,000 numbers and 100,000 formulas A1*2+1 ... in column pairs
// A/B and C/D, 50,000 rows each) and a mixed sheet of 100,000 cells (numbers, labels,
// formulas and repeats in turn). Loading is header, widths, formats and cells into fresh
// tables; the tables are destroyed outside the timing. The goal sheet is saved as built (in
// row order, so the cells lie in memory in another order than the table visits them) and as
// loaded from its file; a save to a file goes through the program's writer (temporary file,
// fsync, rename). bytes_per_second is the file's size
// over the time; heap_per_cell the heap the loaded tables take per cell (allocator overhead
// included).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/memory.h"
#include "base/safe_file.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "cells/width_table.h"

namespace quorex {
namespace {

struct Tables {
  explicit Tables(int32_t expected = 0) : cells(CellTable::ChainsFor(expected)) {}
  CellTable cells;
  WidthTable widths{10, 10};
  FormatTable formats;
};

void Put(Tables& t, Owned<Cell> cell) {
  if (cell == nullptr || !t.cells.AddCell(cell)) std::abort();
}

TextBuffer Text(const std::string& s) {
  TextBuffer buffer;
  if (!buffer.Assign(s)) std::abort();
  return buffer;
}

// Numbers in A and C, formulas in B and D: 100,000 of each.
std::unique_ptr<Tables> GoalSheet() {
  auto t = std::make_unique<Tables>();
  for (uint16_t pair = 0; pair < 2; ++pair) {
    const uint16_t numbers = static_cast<uint16_t>(1 + 2 * pair);
    const std::string letters = ColumnLetters(numbers);
    for (uint16_t row = 1; row <= 50000; ++row) {
      const Real value = row * 0.5L;
      Put(*t, MakeOwned<ValueCell>(CellPos{numbers, row}, false, value));
      Put(*t, FormulaCell::Make({static_cast<uint16_t>(numbers + 1), row}, false, value * 2 + 1,
                                Text(letters + RowText(row) + "*2+1")));
    }
  }
  return t;
}

// 100,000 cells in 10 columns: numbers, labels, formulas and repeats in turn.
std::unique_ptr<Tables> MixedSheet() {
  auto t = std::make_unique<Tables>();
  if (!t->widths.SetWidth(2, 20) || !t->formats.SetFormat({1, 1}, {1, 10000}, CellFormat(0x92))) {
    std::abort();
  }
  for (int i = 0; i < 100000; ++i) {
    const CellPos pos{static_cast<uint16_t>(1 + i % 10), static_cast<uint16_t>(1 + i / 10)};
    switch (i % 4) {
      case 0:
        Put(*t, MakeOwned<ValueCell>(pos, false, i * 1.25L));
        break;
      case 1:
        Put(*t, TextCell::Make(pos, Text("'Item " + std::to_string(i))));
        break;
      case 2:
        Put(*t, FormulaCell::Make(
                    pos, false, 0,
                    Text("A" + std::to_string(pos.row) + "*2+B" + std::to_string(pos.row))));
        break;
      default:
        Put(*t, MakeOwned<RepeatCell>(pos, '-'));
        break;
    }
  }
  return t;
}

std::unique_ptr<Tables> Load(ObjectStream& in);
void Save(ObjectStream& out, Tables& t);

// The goal sheet as a user has it after opening its file: the cells were made in the file's
// order.
std::unique_ptr<Tables> LoadedGoalSheet() {
  ObjectStream out;
  Save(out, *GoalSheet());
  ObjectStream in(out.Bytes());
  return Load(in);
}

std::string FileName() { return "/tmp/quorex-bench-" + std::to_string(::getpid()) + ".qxs"; }

void Save(ObjectStream& out, Tables& t) {
  WriteSheet(out, {10, 50000}, t.widths, t.formats, t.cells);
  out.Done();
  if (out.status() != StreamStatus::Ok) std::abort();
}

// Saves through the program's file writer: a temporary file, fsync, rename.
void SaveToFile(const std::string& name, Tables& t) {
  SafeFile file;
  if (!file.Open(name, WriteMode::Replace).ok()) std::abort();
  ObjectStream out(file);
  Save(out, t);
  if (!file.Commit().ok()) std::abort();
}

std::unique_ptr<Tables> Load(ObjectStream& in) {
  if (!ReadSheetMagic(in)) std::abort();
  const SheetHeader header = ReadSheetHeader(in);
  auto t = std::make_unique<Tables>(header.cellCount);
  ReadSheetSections(in, header, t->widths, t->formats, t->cells);
  if (in.status() != StreamStatus::Ok) std::abort();
  return t;
}

std::size_t SavedSize(Tables& t) {
  ObjectStream out;
  WriteSheet(out, {10, 50000}, t.widths, t.formats, t.cells);
  return out.Bytes().size();
}

enum class Where { File, Memory };

void SaveBench(benchmark::State& state, std::unique_ptr<Tables> (*make)(), Where where) {
  RegisterCellKinds();
  const std::unique_ptr<Tables> t = make();
  const std::string name = FileName();
  for (auto _ : state) {
    if (where == Where::File) {
      SaveToFile(name, *t);
    } else {
      ObjectStream out;
      Save(out, *t);
      benchmark::DoNotOptimize(out.Bytes().data());
    }
  }
  std::remove(name.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SavedSize(*t)));
  state.counters["cells"] = t->cells.Count();
}

void LoadBench(benchmark::State& state, std::unique_ptr<Tables> (*make)(), Where where) {
  RegisterCellKinds();
  const std::string name = FileName();
  ObjectStream memory;
  int32_t cells = 0;
  {
    const std::unique_ptr<Tables> t = make();
    cells = t->cells.Count();
    SaveToFile(name, *t);
    Save(memory, *t);
  }
  double heapPerCell = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    std::unique_ptr<Tables> t;
    if (where == Where::File) {
      ObjectStream in(name);
      t = Load(in);
    } else {
      ObjectStream in(memory.Bytes());
      t = Load(in);
    }
    state.PauseTiming();
    heapPerCell = static_cast<double>(mallinfo2().uordblks - before) / cells;
    t.reset();
    state.ResumeTiming();
  }
  std::remove(name.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(memory.Bytes().size()));
  state.counters["heap_per_cell"] = heapPerCell;
  state.counters["cells"] = cells;
}

void BM_SaveGoalSheetToFile(benchmark::State& s) { SaveBench(s, GoalSheet, Where::File); }
void BM_LoadGoalSheetFromFile(benchmark::State& s) { LoadBench(s, GoalSheet, Where::File); }
void BM_SaveGoalSheetToMemory(benchmark::State& s) { SaveBench(s, GoalSheet, Where::Memory); }
void BM_LoadGoalSheetFromMemory(benchmark::State& s) { LoadBench(s, GoalSheet, Where::Memory); }
void BM_SaveLoadedGoalSheetToFile(benchmark::State& s) {
  SaveBench(s, LoadedGoalSheet, Where::File);
}
void BM_SaveMixedSheetToFile(benchmark::State& s) { SaveBench(s, MixedSheet, Where::File); }
void BM_LoadMixedSheetFromFile(benchmark::State& s) { LoadBench(s, MixedSheet, Where::File); }

BENCHMARK(BM_SaveGoalSheetToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGoalSheetFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGoalSheetToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGoalSheetFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLoadedGoalSheetToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMixedSheetToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMixedSheetFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorex
