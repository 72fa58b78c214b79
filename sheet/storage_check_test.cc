#include "sheet/storage_check.h"

#include <gtest/gtest.h>

#include "base/memory.h"
#include "cells/cell.h"

namespace quorex {
namespace {

// Files a value cell at pos and gives back the table's cell.
Cell* File(CellTable& cells, CellPos pos) {
  Owned<Cell> cell = MakeOwned<ValueCell>(pos, false, 1);
  Cell* filed = cell.get();
  EXPECT_TRUE(cells.AddCell(cell));
  return filed;
}

TEST(StorageCheckTest, ASpanOverAnotherCellOrACellPastTheExtentIsCaught) {
  CellTable cells;
  OverflowTable overflow;
  Cell* a = File(cells, {2, 3});
  File(cells, {6, 3});
  const CellPos lastUsed{6, 3};
  // B3's text runs over C3..E3: sound at every position it touches.
  ASSERT_TRUE(overflow.SetOverflow(a, 3));
  for (uint16_t col = 1; col <= 7; ++col) {
    EXPECT_TRUE(StorageSoundAt(cells, overflow, lastUsed, {col, 3})) << col;
  }
  // Run on over F3, which holds a cell: caught from F3 and from the positions of the span.
  ASSERT_TRUE(overflow.SetOverflow(a, 4));
  EXPECT_FALSE(StorageSoundAt(cells, overflow, lastUsed, {6, 3}));
  EXPECT_FALSE(StorageSoundAt(cells, overflow, lastUsed, {3, 3}));
  // A span whose owner left the table.
  ASSERT_TRUE(overflow.SetOverflow(a, 2));
  Owned<Cell> gone = cells.RemoveCell({2, 3});
  EXPECT_FALSE(StorageSoundAt(cells, overflow, lastUsed, {2, 3}));
  overflow.RemoveOverflow({2, 3});
  EXPECT_TRUE(StorageSoundAt(cells, overflow, lastUsed, {2, 3}));
  // F3 lies outside an extent that ends in column 5; an empty position outside it is fine.
  EXPECT_FALSE(StorageSoundAt(cells, overflow, {5, 3}, {6, 3}));
  EXPECT_TRUE(StorageSoundAt(cells, overflow, {5, 3}, {7, 9}));
}

}  // namespace
}  // namespace quorex
