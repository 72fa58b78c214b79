#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "formula/reference_shift.h"
#include "sheet/spreadsheet.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

// What a position holds, as a comparable value: kind, error flag, value and text.
struct Held {
  CellKind kind;
  bool error;
  Real value;
  std::string text;
  friend bool operator==(const Held&, const Held&) = default;
};

// A sheet's cells by position (walk key: rows outer, columns inner).
using Snapshot = std::map<uint32_t, Held>;

uint32_t Key(CellPos pos) { return static_cast<uint32_t>(pos.row) << 16 | pos.col; }
CellPos PosOf(uint32_t key) {
  return CellPos{static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)};
}

Snapshot Take(const Spreadsheet& sheet) {
  Snapshot cells;
  sheet.cells().VisitCells([&](const Cell* cell) {
    CellContents contents;
    EXPECT_TRUE(CopyContents(*cell, contents));
    cells[Key(cell->pos)] =
        Held{contents.kind, contents.error, contents.value, contents.text.AsString()};
  });
  return cells;
}

void Store(Spreadsheet& sheet, CellPos pos, const Held& held) {
  TextBuffer text;
  ASSERT_TRUE(text.Assign(held.text));
  bool deleted = false;
  sheet.DeleteCell(pos, deleted);
  ASSERT_TRUE(sheet.StoreCell(held.kind, pos, held.error, held.value, text));
}

// One step of the copy as written out position by position over the block's whole area: the
// source and destination positions, for the steps where either holds a cell.
struct Step {
  CellPos from;
  CellPos to;
};

// The copy done the plain way on snapshots: every position of the block in walk order, each
// destination emptied and given a copy of its source (formula references shifted). Returns
// the steps that did something, in order; `dest` ends as the whole copy leaves it.
std::vector<Step> PlainCopy(const Snapshot& source, Snapshot& dest, bool sameSheet,
                            const Block& from, CellPos to, bool columnsLiterally,
                            bool rowsLiterally) {
  std::vector<Step> steps;
  for (uint32_t r = from.topLeft.row; r <= from.bottomRight.row; ++r) {
    for (uint32_t c = from.topLeft.col; c <= from.bottomRight.col; ++c) {
      const uint32_t tc = c - from.topLeft.col + to.col;
      const uint32_t tr = r - from.topLeft.row + to.row;
      if (tc > SheetMaxColumn || tr > SheetMaxRow) continue;
      const CellPos src{static_cast<uint16_t>(c), static_cast<uint16_t>(r)};
      const CellPos dst{static_cast<uint16_t>(tc), static_cast<uint16_t>(tr)};
      const Snapshot& reading = sameSheet ? dest : source;
      const auto found = reading.find(Key(src));
      const bool hasSource = found != reading.end();
      if (!hasSource && !dest.contains(Key(dst))) continue;
      steps.push_back({src, dst});
      if (!hasSource) {
        dest.erase(Key(dst));
        continue;
      }
      Held copy = found->second;
      if (copy.kind == CellKind::Formula) {
        TextBuffer text;
        EXPECT_TRUE(text.Assign(copy.text));
        if (!columnsLiterally) {
          EXPECT_TRUE(ShiftColumns(text, int32_t{dst.col} - src.col, SheetMaxColumn, SheetMaxRow));
        }
        if (!rowsLiterally) {
          EXPECT_TRUE(ShiftRows(text, int32_t{dst.row} - src.row, SheetMaxColumn, SheetMaxRow));
        }
        copy.text = text.AsString();
      }
      dest[Key(dst)] = copy;
    }
  }
  return steps;
}

// The owner of the span over each position from every cell's own to eight columns on, as
// positions: the spans a sheet holding exactly these cells must have.
std::map<uint32_t, uint32_t> Spans(const Spreadsheet& sheet, const Snapshot& cells) {
  std::map<uint32_t, uint32_t> owners;
  for (const auto& [key, held] : cells) {
    const CellPos pos = PosOf(key);
    for (uint32_t c = pos.col; c <= std::min<uint32_t>(pos.col + 8u, SheetMaxColumn); ++c) {
      const CellPos at{static_cast<uint16_t>(c), pos.row};
      const Cell* owner = sheet.overflow().OverflowOwner(at);
      owners[Key(at)] = owner == sharedEmptyCell ? 0 : Key(owner->pos);
    }
  }
  return owners;
}

class BlockCopyTest : public SheetFixture {
 protected:
  // The spans of `sheet` must be those of a sheet built afresh with its cells.
  void ExpectSpansAsBuiltAfresh(const Spreadsheet& copied, const std::string& trace) {
    const Snapshot cells = Take(copied);
    Spreadsheet fresh;
    ASSERT_TRUE(fresh.Init());
    for (const auto& [key, held] : cells) Store(fresh, PosOf(key), held);
    EXPECT_EQ(Spans(copied, cells), Spans(fresh, cells)) << trace;
  }
};

// Random blocks of numbers, labels and formulas copied within one sheet (overlapping in every
// direction) and into another, near the sheet's far edges too: the walk over the cells alone
// gives exactly what the copy position by position over the whole block gives, spans included.
TEST_F(BlockCopyTest, WalkOverTheCellsGivesWhatThePlainWalkGives) {
  std::mt19937 random(20261224);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const char* labels[] = {"'x", "'a label long enough to run on", "\"right", "^mid"};
  const char* formulas[] = {"A1+1", "B2*C3", "A1..B3*2", "A9+A9+A9+A9+A9+1"};
  for (int round = 0; round < 300; ++round) {
    const std::string trace = "round " + std::to_string(round);
    const bool sameSheet = round % 3 != 0;
    const bool nearEdge = round % 7 == 0;
    const int base = nearEdge ? SheetMaxColumn - 9 : 1;
    Spreadsheet other;
    ASSERT_TRUE(other.Init());
    sheet.Done();
    ASSERT_TRUE(sheet.Init());
    for (Spreadsheet* s : {&sheet, &other}) {
      for (int n = pick(0, 20); n > 0; --n) {
        const CellPos pos{static_cast<uint16_t>(base + pick(0, 8)),
                          static_cast<uint16_t>(base + pick(0, 8))};
        const int kind = pick(0, 2);
        const Held held = kind == 0   ? Held{CellKind::Value, false, Real(pick(-5, 1000)), ""}
                          : kind == 1 ? Held{CellKind::Text, false, 0, labels[pick(0, 3)]}
                                      : Held{CellKind::Formula, pick(0, 4) == 0, Real(pick(0, 99)),
                                             formulas[pick(0, 3)]};
        Store(*s, pos, held);
      }
    }
    const CellPos corner{static_cast<uint16_t>(base + pick(0, 5)),
                         static_cast<uint16_t>(base + pick(0, 5))};
    const Block from(corner, CellPos{static_cast<uint16_t>(corner.col + pick(0, 4)),
                                     static_cast<uint16_t>(corner.row + pick(0, 4))});
    const CellPos to{static_cast<uint16_t>(base + pick(0, 8)),
                     static_cast<uint16_t>(base + pick(0, 8))};
    const bool columnsLiterally = pick(0, 1) == 1;
    const bool rowsLiterally = pick(0, 1) == 1;

    Spreadsheet& dest = sameSheet ? sheet : other;
    Snapshot expected = Take(dest);
    const Snapshot before = expected;
    PlainCopy(Take(sheet), expected, sameSheet, from, to, columnsLiterally, rowsLiterally);
    const bool changed = dest.CopyCells(sheet, from, to, columnsLiterally, rowsLiterally);
    EXPECT_EQ(Take(dest), expected) << trace;
    EXPECT_TRUE(changed || expected == before) << trace;
    ExpectSpansAsBuiltAfresh(dest, trace);
  }
}

// Failing each allocation of a copy in turn: the walk stops at the cell it could not copy,
// the cells copied before it stay, that destination is left empty (or, when its source could
// not even be read, as it was), and nothing after it is touched. No formula is ever left
// half-shifted.
TEST_F(BlockCopyTest, OutOfMemoryAtAnyAllocationStopsTheWalkCleanly) {
  const auto fill = [&] {
    sheet.Done();
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A1", "'a label long enough to run over"));
    ASSERT_TRUE(Enter("B1", "A9+A9+A9+A9+A9+1"));  // 16 characters: shifting grows the text
    ASSERT_TRUE(Enter("C1", "5"));
    ASSERT_TRUE(Enter("A2", "A1..C1+1"));
    ASSERT_TRUE(Enter("C2", "'old"));
    ASSERT_TRUE(Enter("B3", "7"));
  };
  const Block from(At("A1"), At("C2"));
  const CellPos to = At("B2");  // overlaps: cells written ahead are read again

  fill();
  const Snapshot original = Take(sheet);
  Snapshot whole = original;
  const std::vector<Step> steps = PlainCopy(original, whole, true, from, to, false, false);
  // The states a stopped walk may leave: the first k steps done, and perhaps the destination
  // of step k + 1 emptied.
  std::vector<Snapshot> allowed;
  Snapshot partial = original;
  for (std::size_t k = 0; k <= steps.size(); ++k) {
    allowed.push_back(partial);
    if (k == steps.size()) break;
    Snapshot emptied = partial;
    emptied.erase(Key(steps[k].to));
    allowed.push_back(emptied);
    const Block one(steps[k].from);
    Snapshot source = partial;
    PlainCopy(source, partial, true, one, steps[k].to, false, false);
  }
  ASSERT_EQ(partial, whole);

  std::size_t failingRuns = 0;
  for (std::size_t n = 1;; ++n) {
    fill();
    std::size_t failures = 0;
    bool changed = false;
    {
      AllocFailureScope scope;
      scope.FailRequest(n);
      changed = sheet.CopyCells(sheet, from, to, false, false);
      failures = scope.failures();
    }
    const Snapshot after = Take(sheet);
    const std::string trace = "request " + std::to_string(n);
    if (failures == 0) {
      EXPECT_TRUE(changed);
      EXPECT_EQ(after, whole);
      break;
    }
    ++failingRuns;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), after), allowed.end()) << trace;
    EXPECT_TRUE(changed || after == original) << trace;
    ExpectSpansAsBuiltAfresh(sheet, trace);
    ASSERT_LT(n, 200u);
  }
  EXPECT_GT(failingRuns, steps.size());  // the list of positions, then every cell's requests
}

// A shift that runs out of memory part-way leaves the destination as a failed store does:
// emptied, never holding the formula with only some references moved.
TEST_F(BlockCopyTest, AFailedShiftLeavesTheDestinationEmpty) {
  const std::string shifted = "A10+A10+A10+A10+A10+1";
  std::size_t n = 1;
  for (;; ++n) {
    sheet.Done();
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A1", "A9+A9+A9+A9+A9+1"));  // fills its 16 bytes: the shift must grow it
    ASSERT_TRUE(Enter("A2", "'old"));
    CellContents contents;
    Spreadsheet::CopyResult result;
    std::size_t failures = 0;
    {
      AllocFailureScope scope;
      scope.FailRequest(n);
      result = sheet.CopyCellFrom(sheet, At("A1"), At("A2"), false, false, contents);
      failures = scope.failures();
    }
    const Cell* cell = CellAt("A2");
    if (failures == 0) {
      ASSERT_EQ(result, Spreadsheet::CopyResult::Stored);
      ASSERT_EQ(cell->Kind(), CellKind::Formula);
      EXPECT_EQ(static_cast<const FormulaCell*>(cell)->FormulaText().View(), shifted);
      break;
    }
    EXPECT_EQ(result, Spreadsheet::CopyResult::OutOfMemory) << n;
    // The first request copies the source's text; the second grows it for the shift.
    if (n == 1) {
      EXPECT_EQ(cell->Kind(), CellKind::Text) << "the source could not be read";
    } else {
      EXPECT_EQ(cell, sharedEmptyCell) << n;
    }
    ASSERT_LT(n, 20u);
  }
  EXPECT_GT(n, 2u);  // the shift's request was among those failed
}

}  // namespace
}  // namespace quorex
