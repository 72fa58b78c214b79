// Parse-and-evaluate throughput of the formula parser against a sheet of 10^5 value cells
// (columns A to CV, rows 1 to 1000). Each iteration is one Init and one Parse of a formula
// text, the cell lookups included; items per second is formulas per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "formula/compiled_formula.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"

namespace quorex {
namespace {

constexpr uint16_t SheetColumns = 100;
constexpr uint16_t SheetRows = 1000;

// The sheet every benchmark reads: 10^5 value cells, made once.
CellTable& Sheet() {
  static CellTable* cells = [] {
    auto* table = new CellTable(CellTable::ChainsFor(SheetColumns * SheetRows));
    for (uint16_t row = 1; row <= SheetRows; ++row) {
      for (uint16_t col = 1; col <= SheetColumns; ++col) {
        Owned<Cell> cell(New<ValueCell>(CellPos{col, row}, false, col + row / 8.0L));
        if (!table->AddCell(cell)) std::abort();
      }
    }
    return table;
  }();
  return *cells;
}

void ParseOn(benchmark::State& state, CellTable& cells, const char* formula) {
  TextBuffer text;
  if (!text.Assign(formula)) std::abort();
  FormulaParser parser;
  for (auto _ : state) {
    parser.Init(cells, text, MaxColumns, MaxRows);
    const ParseResult result = parser.Parse();
    if (!result.ok()) state.SkipWithError("syntax error");
    benchmark::DoNotOptimize(result.value);
  }
  state.SetItemsProcessed(state.iterations());
}

void ParseOne(benchmark::State& state, const char* formula) { ParseOn(state, Sheet(), formula); }

void BM_Product(benchmark::State& state) { ParseOne(state, "A1*2+1"); }
BENCHMARK(BM_Product);

void BM_Hypotenuse(benchmark::State& state) { ParseOne(state, "@SQRT(A1^2+B1^2)"); }
BENCHMARK(BM_Hypotenuse);

void BM_BlockOf100(benchmark::State& state) { ParseOne(state, "A1..A100"); }
BENCHMARK(BM_BlockOf100);

// A 60-character expression with references, a block, functions, powers and numbers.
constexpr char kLongFormula[] = "(A1+B2*3.5-C3/2)^2+@ABS(D4-E5)*@SQRT(F6+100)-G7..G9/4+1.25E2";
static_assert(sizeof(kLongFormula) - 1 == 60);
void BM_Long(benchmark::State& state) { ParseOne(state, kLongFormula); }
BENCHMARK(BM_Long);

// The whole sheet's block, 4.3 * 10^9 positions: over the 10^5 cells of the sheet, and over a
// table of three cells.
void BM_HugeBlockOverTheSheet(benchmark::State& state) { ParseOne(state, "A1..CRXO65535"); }
BENCHMARK(BM_HugeBlockOverTheSheet)->Unit(benchmark::kMillisecond);

void BM_HugeBlockOverThreeCells(benchmark::State& state) {
  CellTable cells;
  const CellPos places[] = {{1, 1}, {500, 30000}, {MaxColumns, MaxRows}};
  for (const CellPos pos : places) {
    Owned<Cell> cell(New<ValueCell>(pos, false, 2.5L));
    if (!cells.AddCell(cell)) std::abort();
  }
  ParseOn(state, cells, "A1..CRXO65535");
}
BENCHMARK(BM_HugeBlockOverThreeCells);

// A recalculation-like pass: "X*2+1" formulas over 4096 different cells of the sheet, so the
// lookups spread over the whole table.
void BM_ProductSpread(benchmark::State& state) {
  CellTable& cells = Sheet();
  std::vector<TextBuffer> texts(4096);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const uint16_t col = static_cast<uint16_t>(1 + (i * 37) % SheetColumns);
    const uint16_t row = static_cast<uint16_t>(1 + (i * 7919) % SheetRows);
    if (!texts[i].Assign(ColumnLetters(col) + RowText(row) + "*2+1")) std::abort();
  }
  FormulaParser parser;
  std::size_t i = 0;
  for (auto _ : state) {
    parser.Init(cells, texts[i], MaxColumns, MaxRows);
    const ParseResult result = parser.Parse();
    if (!result.ok()) state.SkipWithError("syntax error");
    benchmark::DoNotOptimize(result.value);
    i = (i + 1) & (texts.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProductSpread);

// A formula of the extended language: a condition, a sum of ten cells and a lookup into a
// 1,000-row table, parsed from its text, and its compiled form run.
constexpr char kExtendedFormula[] = "@IF(A1>5,@SUM(B1..K1),@VLOOKUP(C7+0.5,A1..B1000,2))";
void BM_ExtendedParse(benchmark::State& state) { ParseOne(state, kExtendedFormula); }
BENCHMARK(BM_ExtendedParse);

void BM_ExtendedFormRun(benchmark::State& state) {
  CellTable& cells = Sheet();
  TextBuffer text;
  if (!text.Assign(kExtendedFormula)) std::abort();
  FormulaParser parser;
  FormulaCompiler compiler(cells);
  parser.Init(cells, text, MaxColumns, MaxRows);
  if (!parser.ParseCompiling(compiler).ok()) std::abort();
  const SmallBlock form = compiler.Finish();
  if (!compiled::IsExtendedForm(form)) std::abort();
  for (auto _ : state) {
    bool error = false;
    Real value = 0;
    parser.RunForm(form, cells, error, value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtendedFormRun);

}  // namespace
}  // namespace quorex
