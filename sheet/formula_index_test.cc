/*
 * Checks the index through its public calls alone: positions go in by Insert or Record, and a pass
 * of Compact brings them out sorted, without repeats and filtered by the callback's answer. The
 * cases cover order, recorded cells staying with their keys, dropping, a callback that throws, and
 * refused memory. Scopes that make allocation fail stand around just the calls meant to meet the
 * failure. CellPos is written column first, so CellPos{1, 2} is column 1 of row 2.
 */
#include "sheet/formula_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/memory.h"

namespace quorex {
namespace {

// Answering true for every position keeps all entries, but the pass still sorts the index and
// drops repeats, so size() may be smaller afterwards.
std::vector<uint32_t> Visit(FormulaIndex& index) {
  std::vector<uint32_t> keys;
  index.Compact([&](CellPos pos) {
    keys.push_back(FormulaIndex::KeyOf(pos));
    return true;
  });
  return keys;
}

TEST(FormulaIndex, VisitsRowsOuterColumnsInnerWhateverTheInsertOrder) {
  FormulaIndex index;
  std::vector<uint32_t> expected;
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    const CellPos pos{static_cast<uint16_t>(1 + random() % 300),
                      static_cast<uint16_t>(1 + random() % 65535)};
    ASSERT_TRUE(index.Insert(pos));
    expected.push_back(FormulaIndex::KeyOf(pos));
  }
  std::sort(expected.begin(), expected.end());
  // Random draws can hit one position twice; the index counts it once, so the expected list must
  // too.
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(Visit(index), expected);
  EXPECT_EQ(index.size(), expected.size());
  // Row 2 column 1 comes after row 1 column 65535.
  FormulaIndex order;
  ASSERT_TRUE(order.Insert(CellPos{1, 2}));
  ASSERT_TRUE(order.Insert(CellPos{65535, 1}));
  ASSERT_TRUE(order.Insert(CellPos{1, 2}));
  // The keys are 1 * 65536 + 65535 = 131071 and 2 * 65536 + 1 = 131073, so the row decides before
  // the column.
  EXPECT_EQ(Visit(order),
            (std::vector<uint32_t>{FormulaIndex::KeyOf({65535, 1}), FormulaIndex::KeyOf({1, 2})}));
}

TEST(FormulaIndex, RecordedCellsTravelWithTheirPositionsThroughTheSort) {
  // Stand-ins for cells: only their addresses are compared. Enough entries for the counting
  // sort, over columns past 255; and the same again with no memory for it.
  constexpr int Cells = 6000;
  std::vector<char> cells(Cells);
  // Rising i is already row-major order: 0 gives column 1 of row 1, 299 column 300 of row 1, 300
  // column 1 of row 2. The visit count can therefore serve as the expected i.
  const auto posOf = [](int i) {
    return CellPos{static_cast<uint16_t>(1 + i % 300), static_cast<uint16_t>(1 + i / 300)};
  };
  const auto cellOf = [&](int i) {
    return reinterpret_cast<Cell*>(&cells[static_cast<std::size_t>(i)]);
  };
  std::vector<int> order(Cells);
  for (int i = 0; i < Cells; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "counted" : "compared");
    FormulaIndex index;
    // The room is taken before allocation is made to fail, so Record has no need to grow and only
    // the sort goes without memory.
    ASSERT_TRUE(index.Reserve(Cells));
    AllocFailureScope scope;
    if (!memory) scope.FailAll();
    for (const int i : order) ASSERT_TRUE(index.Record(posOf(i), cellOf(i)));
    int visited = 0;
    // Taking four parameters selects the form of Compact that hands over the entry itself.
    index.Compact([&](CellPos pos, FormulaIndex::Entry& entry, Cell*, Cell*) {
      EXPECT_EQ(pos, posOf(visited));
      EXPECT_EQ(entry.cell, cellOf(visited));
      EXPECT_EQ(entry.width, FormulaIndex::NoWidth);
      ++visited;
      return true;
    });
    EXPECT_EQ(visited, Cells);
  }
}

TEST(FormulaIndex, CompactDropsTheRefusedEntries) {
  FormulaIndex index;
  for (uint16_t r = 1; r <= 10; ++r) ASSERT_TRUE(index.Insert(CellPos{1, r}));
  index.Compact([](CellPos pos) { return pos.row % 2 == 0; });
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(Visit(index).front(), FormulaIndex::KeyOf({1, 2}));
}

TEST(FormulaIndex, AnInterruptedVisitKeepsTheRest) {
  FormulaIndex index;
  for (uint16_t r = 1; r <= 6; ++r) ASSERT_TRUE(index.Insert(CellPos{1, r}));
  EXPECT_THROW(index.Compact([](CellPos pos) {
    if (pos.row == 4) throw std::runtime_error("stop");
    return pos.row != 2;
  }),
               std::runtime_error);
  // Row 1 is kept, row 2 dropped, row 3 kept, and the throw at row 4 leaves rows 4 to 6 unvisited;
  // they close up behind the kept two, which makes five.
  const std::vector<uint32_t> keys = Visit(index);
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[1], FormulaIndex::KeyOf({1, 3}));
  EXPECT_EQ(keys[2], FormulaIndex::KeyOf({1, 4}));
}

TEST(FormulaIndex, InsertWithoutMemoryChangesNothing) {
  FormulaIndex index;
  {
    AllocFailureScope scope;
    scope.FailAll();
    EXPECT_FALSE(index.Insert(CellPos{1, 1}));
  }
  EXPECT_EQ(index.size(), 0u);
  // The refusal below comes only if the 65th entry has to grow the index, so 64 must be a count
  // that fills its capacity.
  for (uint16_t c = 1; c <= 64; ++c) ASSERT_TRUE(index.Insert(CellPos{c, 1}));
  {
    AllocFailureScope scope;
    scope.FailAll();
    EXPECT_FALSE(index.Insert(CellPos{1, 9}));
  }
  EXPECT_EQ(Visit(index).size(), 64u);
}

}  // namespace
}  // namespace quorex
