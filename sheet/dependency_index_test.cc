#include "sheet/dependency_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "sheet/formula_index.h"

namespace quorex {
namespace {

std::string Names(std::vector<uint32_t> keys) {
  std::sort(keys.begin(), keys.end());
  std::string names;
  for (uint32_t key : keys) {
    const CellPos at = FormulaIndex::PosOf(key);
    names += std::to_string(at.col) + "," + std::to_string(at.row) + " ";
  }
  return names;
}

TEST(DependencyIndexTest, ReadersOfCellsAndBlocks) {
  DependencyIndex index;
  const auto readers = [&](CellPos pos) {
    std::string names;
    std::vector<uint32_t> keys;
    index.ForEachReader(pos, [&](uint32_t key) { keys.push_back(key); });
    std::sort(keys.begin(), keys.end());
    for (uint32_t key : keys) {
      const CellPos at = FormulaIndex::PosOf(key);
      names += std::to_string(at.col) + "," + std::to_string(at.row) + " ";
    }
    return names;
  };
  ASSERT_TRUE(index.AddCell({1, 1}, {2, 1}));
  ASSERT_TRUE(index.AddCell({1, 1}, {3, 5}));
  ASSERT_TRUE(index.AddBlock({1, 65535}, {1, 1}, {9, 9}));  // corners in either order
  ASSERT_TRUE(index.AddBlock({2, 2}, {4, 3}, {8, 8}));
  EXPECT_EQ(readers({1, 1}), "2,1 3,5 9,9 ");
  EXPECT_EQ(readers({1, 40000}), "9,9 ");
  EXPECT_EQ(readers({4, 3}), "8,8 ");
  EXPECT_EQ(readers({5, 3}), "");
  EXPECT_EQ(readers({2, 4}), "");
  // Many blocks, settled into the sorted run and its tree: each lookup finds exactly the
  // blocks that hold the position.
  for (uint16_t i = 1; i <= 3000; ++i) {
    ASSERT_TRUE(index.AddBlock({i, i}, {static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 2)},
                               {100, i}));
    ASSERT_TRUE(index.AddCell({i, 1}, {200, i}));
  }
  std::vector<uint32_t> found;
  index.ForEachReader({1500, 1500}, [&](uint32_t key) { found.push_back(key); });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<uint32_t>{FormulaIndex::KeyOf({100, 1498}),
                                          FormulaIndex::KeyOf({100, 1499}),
                                          FormulaIndex::KeyOf({100, 1500})}));
  found.clear();
  index.ForEachReader({1500, 1}, [&](uint32_t key) { found.push_back(key); });
  EXPECT_EQ(found, std::vector<uint32_t>{FormulaIndex::KeyOf({200, 1500})});
  {
    AllocFailureScope scope;
    scope.FailAll();
    const std::size_t before = index.CellEntries();
    for (uint16_t i = 1; i <= 200; ++i) index.AddCell({7, i}, {7, 7});
    EXPECT_LE(index.CellEntries(), before + 200);
  }
  index.Clear();
  EXPECT_EQ(readers({1, 1}), "");
  EXPECT_EQ(index.Bytes(), 0u);
}

// A column or row operation moves the readings with the cells; the readers whose inputs it
// took away or reshaped are named for the next pass.
TEST(DependencyIndexTest, AShiftMovesTheReadingsAndNamesTheReadersItChanged) {
  constexpr uint16_t Last = 65535;
  struct Case {
    LineShift shift;
    std::vector<std::pair<CellPos, std::string>> readers;  // position: its readers after
    std::string recompute;
  };
  const Case cases[] = {
      // Column B inserted: the block B1..D3 moves whole (named anyway: it starts at the line).
      {{LineAxis::Column, LineChange::Insert, 2, Last},
       {{{1, 1}, "4,1 "}, {{2, 2}, ""}, {{3, 2}, "7,1 6,5 "}, {{5, 3}, "7,1 "}, {{1, 9}, "8,7 "}},
       "7,1 "},
      // Column B deleted: the reading of B2 goes with its reader named; the block shrinks.
      {{LineAxis::Column, LineChange::Delete, 2, Last},
       {{{1, 1}, "2,1 "}, {{2, 2}, "5,1 "}, {{3, 3}, "5,1 "}, {{4, 3}, ""}},
       "5,1 4,5 "},
      // Row 1 deleted: readers in it go; the column block below moves up whole.
      {{LineAxis::Row, LineChange::Delete, 1, Last},
       {{{1, 1}, ""}, {{2, 1}, "5,4 "}, {{1, 4}, "7,6 "}, {{1, 8}, "7,6 "}, {{1, 9}, ""}},
       ""},
      // Row 6 inserted inside A5..A9: the block grows to A10 and its reader is named.
      {{LineAxis::Row, LineChange::Insert, 6, Last},
       {{{1, 10}, "7,8 "}, {{1, 6}, "7,8 "}, {{2, 2}, "6,1 5,5 "}},
       "7,8 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.shift.axis)) + " " +
                 std::to_string(static_cast<int>(c.shift.change)) + " " +
                 std::to_string(c.shift.line));
    DependencyIndex index;
    ASSERT_TRUE(index.AddCell({1, 1}, {3, 1}));
    ASSERT_TRUE(index.AddCell({2, 2}, {5, 5}));
    ASSERT_TRUE(index.AddBlock({2, 1}, {4, 3}, {6, 1}));
    ASSERT_TRUE(index.AddBlock({1, 9}, {1, 5}, {7, 7}));
    index.Settle();
    KeyList recompute;
    ASSERT_TRUE(index.Shift(c.shift, recompute));
    EXPECT_EQ(Names(std::vector<uint32_t>(recompute.begin(), recompute.end())), c.recompute);
    for (const auto& [pos, expected] : c.readers) {
      std::vector<uint32_t> keys;
      index.ForEachReader(pos, [&](uint32_t key) { keys.push_back(key); });
      EXPECT_EQ(Names(keys), expected) << pos.col << "," << pos.row;
    }
  }
}

// The lists of positions move the same way, keeping their order.
TEST(DependencyIndexTest, AShiftMovesAKeyListInOrder) {
  KeyList keys;
  for (const CellPos pos : {CellPos{1, 1}, CellPos{2, 1}, CellPos{3, 1}, CellPos{2, 4}}) {
    ASSERT_TRUE(keys.Push(FormulaIndex::KeyOf(pos)));
  }
  keys.Shift({LineAxis::Column, LineChange::Delete, 2, 65535});
  EXPECT_EQ(Names(std::vector<uint32_t>(keys.begin(), keys.end())), "1,1 2,1 ");
  keys.Shift({LineAxis::Row, LineChange::Insert, 1, 65535});
  EXPECT_EQ(Names(std::vector<uint32_t>(keys.begin(), keys.end())), "1,2 2,2 ");
}

}  // namespace
}  // namespace quorex
