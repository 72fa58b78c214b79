#include "cells/cell_table.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "base/memory.h"

namespace quorex {
namespace {

Owned<Cell> Value(uint16_t col, uint16_t row, Real value = 1) {
  return MakeOwned<ValueCell>(CellPos{col, row}, false, value);
}

TEST(CellTableTest, LookupsNeverYieldNull) {
  CellTable cells;
  ASSERT_TRUE(cells.Valid());
  EXPECT_EQ(cells.CellAt({1, 1}), sharedEmptyCell);
  EXPECT_EQ(cells.RemoveCell({1, 1}), nullptr);

  Owned<Cell> cell = Value(3, 4, 9);
  Cell* stored = cell.get();
  ASSERT_TRUE(cells.AddCell(cell));
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(cells.CellAt({3, 4}), stored);
  EXPECT_EQ(cells.CellAt({4, 3}), sharedEmptyCell);
  EXPECT_EQ(cells.Count(), 1);

  Owned<Cell> removed = cells.RemoveCell({3, 4});
  EXPECT_EQ(removed.get(), stored);
  EXPECT_EQ(cells.CellAt({3, 4}), sharedEmptyCell);
  EXPECT_EQ(cells.Count(), 0);
  // A removed cell may be filed again.
  EXPECT_TRUE(cells.AddCell(removed));
}

// The counts a recalculation trusts what it found earlier by: Changes grows with every change
// of the contents and Removals with every cell that may have left, and neither otherwise.
TEST(CellTableTest, CountsChangesAndRemovals) {
  CellTable cells;
  const uint64_t changes = cells.Changes();
  const uint64_t removals = cells.Removals();
  Owned<Cell> cell = Value(1, 1);
  ASSERT_TRUE(cells.AddCell(cell));
  EXPECT_GT(cells.Changes(), changes);
  EXPECT_EQ(cells.Removals(), removals);
  const uint64_t added = cells.Changes();
  cells.CellAt({1, 1});
  cells.CellAt({2, 2});
  EXPECT_EQ(cells.Changes(), added);
  Owned<Cell> removed = cells.RemoveCell({1, 1});
  EXPECT_GT(cells.Changes(), added);
  EXPECT_GT(cells.Removals(), removals);

  uint64_t before = cells.Removals();
  cells.Clear();
  EXPECT_GT(cells.Removals(), before);
  CellTable other;
  for (int i = 0; i < 5; ++i) other.RemoveCell({1, 1});
  before = cells.Removals();
  const uint64_t otherBefore = other.Removals();
  cells = std::move(other);
  EXPECT_GT(cells.Removals(), before);
  EXPECT_GT(cells.Removals(), otherBefore);
}

// A visit over the cells leaves an iteration in progress where it was.
TEST(CellTableTest, VisitLeavesTheIterationAlone) {
  CellTable cells;
  for (uint16_t r = 1; r <= 50; ++r) {
    Owned<Cell> cell = Value(1, r);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  std::set<const Cell*> iterated;
  int visits = 0;
  for (Cell* cell = cells.FirstCell(); cell != nullptr; cell = cells.NextCell()) {
    iterated.insert(cell);
    cells.VisitCells([&](const Cell*) { ++visits; });
  }
  EXPECT_EQ(iterated.size(), 50u);
  EXPECT_EQ(visits, 50 * 50);
}

TEST(CellTableTest, RefusesCellsThatCannotBeFiled) {
  CellTable cells;
  CellTable other;
  Owned<Cell> none;
  EXPECT_FALSE(cells.AddCell(none));
  Owned<Cell> cell = Value(1, 1);
  Cell* raw = cell.get();
  ASSERT_TRUE(cells.AddCell(cell));
  // The same cell a second time (here or in another table) would break its chain.
  Owned<Cell> again(raw);
  EXPECT_FALSE(cells.AddCell(again));
  EXPECT_FALSE(other.AddCell(again));
  (void)again.release();
  EXPECT_EQ(cells.Count(), 1);
}

TEST(CellTableTest, IterationVisitsEveryCellOnce) {
  CellTable cells;
  std::set<std::pair<int, int>> expected;
  for (uint16_t c = 1; c <= 30; ++c) {
    for (uint16_t r = 1; r <= 30; ++r) {
      Owned<Cell> cell = Value(c, r);
      ASSERT_TRUE(cells.AddCell(cell));
      expected.insert({c, r});
    }
  }
  std::set<std::pair<int, int>> seen;
  for (Cell* cell = cells.FirstCell(); cell != nullptr; cell = cells.NextCell()) {
    EXPECT_TRUE(seen.insert({cell->pos.col, cell->pos.row}).second);
  }
  EXPECT_EQ(seen, expected);
}

TEST(CellTableTest, ManyCellsStayFindableAndTheChainsGrow) {
  CellTable cells(CellTable::ChainsFor(0));
  EXPECT_EQ(cells.BucketCount(), 100u);
  // An anti-diagonal and a full block: positions that the plain column + row sum would crowd
  // into few chains.
  for (uint16_t i = 1; i <= 300; ++i) {
    Owned<Cell> cell = Value(i, static_cast<uint16_t>(301 - i), i);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  for (uint16_t c = 400; c < 500; ++c) {
    for (uint16_t r = 1; r <= 200; ++r) {
      Owned<Cell> cell = Value(c, r, c * 1000 + r);
      ASSERT_TRUE(cells.AddCell(cell));
    }
  }
  EXPECT_GE(cells.BucketCount(), 100u * 64);
  for (uint16_t i = 1; i <= 300; ++i) {
    EXPECT_EQ(cells.CellAt({i, static_cast<uint16_t>(301 - i)})->Value(), i);
  }
  for (uint16_t c = 400; c < 500; c += 7) {
    for (uint16_t r = 1; r <= 200; r += 3) EXPECT_EQ(cells.CellAt({c, r})->Value(), c * 1000 + r);
  }
}

TEST(CellTableTest, ChainsForTheExpectedCells) {
  EXPECT_EQ(CellTable::ChainsFor(0), 100);
  EXPECT_EQ(CellTable::ChainsFor(-5), 100);
  EXPECT_EQ(CellTable::ChainsFor(5000), 500);
  EXPECT_EQ(CellTable::ChainsFor(2000000000), 1000);
}

TEST(CellTableTest, StoringACellAllocatesNothing) {
  CellTable cells;
  Owned<Cell> cell = Value(1, 1);
  AllocFailureScope failures;
  failures.FailAll();
  EXPECT_TRUE(cells.AddCell(cell));
  EXPECT_EQ(failures.requests(), 0u);
}

TEST(CellTableTest, MovingHandsTheCellsOver) {
  CellTable cells;
  Owned<Cell> cell = Value(2, 2, 5);
  ASSERT_TRUE(cells.AddCell(cell));
  CellTable other(100);
  Owned<Cell> old = Value(9, 9);
  ASSERT_TRUE(other.AddCell(old));
  other = std::move(cells);  // the old cells of `other` are destroyed
  EXPECT_EQ(other.CellAt({2, 2})->Value(), 5);
  EXPECT_EQ(other.CellAt({9, 9}), sharedEmptyCell);
}

TEST(CellTableTest, MoveCellsToRefilesUnderTheNewPositionsAndBack) {
  CellTable cells(4);
  for (uint16_t col = 1; col <= 40; ++col) {
    Owned<Cell> cell = Value(col, 7, col);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  const uint64_t removals = cells.Removals();
  CellTable target(100);
  // Column 5 stays; the columns after it move one to the left.
  const auto left = [](CellPos pos) {
    return pos.col == 5 ? CellPos{} : CellPos{static_cast<uint16_t>(pos.col - (pos.col > 5)), 7};
  };
  {
    AllocFailureScope scope;
    scope.FailAll();  // nothing but the target's optional growth may ask for memory
    cells.MoveCellsTo(target, left);
  }
  EXPECT_EQ(cells.Count(), 1);
  EXPECT_EQ(cells.CellAt({5, 7})->Value(), 5);
  EXPECT_EQ(target.Count(), 39);
  for (uint16_t col = 1; col <= 39; ++col) {
    const Cell* cell = target.CellAt({col, 7});
    ASSERT_NE(cell, sharedEmptyCell) << col;
    EXPECT_EQ(cell->pos, (CellPos{col, 7}));
    EXPECT_EQ(cell->Value(), col < 5 ? col : col + 1) << col;
  }
  EXPECT_GT(cells.Removals(), removals);

  target.MoveCellsTo(cells, [](CellPos pos) {
    return CellPos{static_cast<uint16_t>(pos.col + (pos.col >= 5)), 7};
  });
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(cells.Count(), 40);
  for (uint16_t col = 1; col <= 40; ++col) EXPECT_EQ(cells.CellAt({col, 7})->Value(), col);
}

}  // namespace
}  // namespace quorex
