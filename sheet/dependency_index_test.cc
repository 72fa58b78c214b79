#include "sheet/dependency_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "sheet/formula_index.h"

namespace quorex {
namespace {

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

}  // namespace
}  // namespace quorex
