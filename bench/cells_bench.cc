// The cell table's lookups at sheet sizes from 10^3 to 10^6 cells, the memory a stored value
// cell takes, and the number text of a value.
//
// CellAt/hit looks up stored cells in a shuffled order, CellAt/miss positions next to them
// that hold nothing (both in a block of columns x rows about four times as tall as wide).
// bytes_per_cell is the heap the table and its cells take (cell, link, chain heads and the
// allocator's own overhead), measured with the allocator's statistics.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_format.h"
#include "cells/cell_table.h"
#include "cells/hash_table.h"
#include "base/memory.h"

namespace quorex {
namespace {

// The block of n cells: columns x rows with rows = 4 x columns (rows at most 65535).
CellPos Position(int64_t i, int64_t n) {
  const int64_t columns = std::max<int64_t>(1, std::llround(std::sqrt(n / 4.0)));
  return CellPos{static_cast<uint16_t>(1 + i % columns), static_cast<uint16_t>(1 + i / columns)};
}

std::unique_ptr<CellTable> MakeTable(int64_t n) {
  auto table = std::make_unique<CellTable>(CellTable::ChainsFor(static_cast<int32_t>(n)));
  for (int64_t i = 0; i < n; ++i) {
    Owned<Cell> cell = MakeOwned<ValueCell>(Position(i, n), false, static_cast<Real>(i));
    if (!table->AddCell(cell)) std::abort();
  }
  return table;
}

std::vector<CellPos> Shuffled(int64_t n, bool stored) {
  std::vector<CellPos> positions;
  const int64_t count = std::min<int64_t>(n, 1 << 16);
  std::mt19937 random(42);
  for (int64_t k = 0; k < count; ++k) {
    CellPos pos = Position(static_cast<int64_t>(random() % n), n);
    if (!stored) pos.col = static_cast<uint16_t>(pos.col + 1000);  // right of the block
    positions.push_back(pos);
  }
  return positions;
}

void Lookups(benchmark::State& state, bool stored) {
  const int64_t n = state.range(0);
  const std::unique_ptr<CellTable> table = MakeTable(n);
  const std::vector<CellPos> positions = Shuffled(n, stored);
  std::size_t k = 0;
  for (auto _ : state) {
    const Cell* cell = table->CellAt(positions[k]);
    benchmark::DoNotOptimize(cell);
    if (++k == positions.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chains"] = static_cast<double>(table->BucketCount());
}

void BM_CellAtHit(benchmark::State& state) { Lookups(state, true); }
void BM_CellAtMiss(benchmark::State& state) { Lookups(state, false); }
BENCHMARK(BM_CellAtHit)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_CellAtMiss)->RangeMultiplier(10)->Range(1000, 1000000);

// The same lookups on an anti-diagonal: every cell has the same column + row.
void BM_CellAtHitAntiDiagonal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CellTable table(CellTable::ChainsFor(n));
  for (int i = 1; i <= n; ++i) {
    Owned<Cell> cell =
        MakeOwned<ValueCell>(CellPos{static_cast<uint16_t>(i), static_cast<uint16_t>(n + 1 - i)},
                             false, static_cast<Real>(i));
    if (!table.AddCell(cell)) std::abort();
  }
  int i = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        table.CellAt({static_cast<uint16_t>(i), static_cast<uint16_t>(n + 1 - i)}));
    if (++i > n) i = 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellAtHitAntiDiagonal)->Arg(300)->Arg(30000);

// For comparison: the same hits on a fixed table of at most 1000 chains hashed by column +
// row, the layout the cell table had before it mixed its hash and grew its chains.
class PlainSumTable final : public HashTable {
 public:
  explicit PlainSumTable(uint16_t chains) : HashTable(chains) {}
  bool AddCell(Cell* cell) {
    curCell = cell;
    curPos = cell->pos;
    return Add();
  }
  const Cell* CellAt(CellPos pos) {
    curPos = pos;
    const HashNode* node = Find();
    return node == nullptr ? sharedEmptyCell : *static_cast<Cell* const*>(NodeData(node));
  }

 protected:
  uint32_t HashKey() const override { return static_cast<uint16_t>(curPos.col + curPos.row); }
  bool KeyMatches(const HashNode* node) const override {
    return (*static_cast<Cell* const*>(NodeData(node)))->pos == curPos;
  }
  void StoreData(HashNode* node) override { *static_cast<Cell**>(NodeData(node)) = curCell; }
  uint16_t DataSize() const override { return sizeof(Cell*); }

 private:
  Cell* curCell = nullptr;
  CellPos curPos;
};

void BM_CellAtHitPlainSum(benchmark::State& state) {
  const int64_t n = state.range(0);
  PlainSumTable table(CellTable::ChainsFor(static_cast<int32_t>(n)));
  std::vector<Owned<Cell>> cells;
  for (int64_t i = 0; i < n; ++i) {
    cells.push_back(MakeOwned<ValueCell>(Position(i, n), false, static_cast<Real>(i)));
    if (!table.AddCell(cells.back().get())) std::abort();
  }
  const std::vector<CellPos> positions = Shuffled(n, true);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.CellAt(positions[k]));
    if (++k == positions.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellAtHitPlainSum)->Arg(10000)->Arg(100000);

void BM_ValueCellMemory(benchmark::State& state) {
  const int64_t n = state.range(0);
  double bytesPerCell = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    std::unique_ptr<CellTable> table = MakeTable(n);
    const std::size_t after = mallinfo2().uordblks;
    bytesPerCell = static_cast<double>(after - before) / static_cast<double>(n);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_cell"] = bytesPerCell;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ValueCellMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ValueTextOf(benchmark::State& state, CellFormat format) {
  const Real values[] = {1234.5L, -0.125L, 98765432.1L, 3.0L, 1e12L, -7.25e-3L, 42.0L, 0.5L};
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ValueText(values[k], format));
    k = (k + 1) & 7;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ValueTextDefault(benchmark::State& state) { ValueTextOf(state, NumberFormat); }
void BM_ValueTextCommas(benchmark::State& state) {
  ValueTextOf(state, CellFormat::Of(2, JustifyRight, false, true));
}
BENCHMARK(BM_ValueTextDefault);
BENCHMARK(BM_ValueTextCommas);

}  // namespace
}  // namespace quorex
