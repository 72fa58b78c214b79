/*
 * Checks that a Block keeps its first corner while ExtendTo moves the second, and that its edges
 * count as inside.
 */
#include "cells/cell_pos.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(BlockTest, ExtendToMovesOnlyTheSecondCornerAndNeverAboveOrLeft) {
  Block block;
  block.Init({3, 5});
  EXPECT_TRUE(block.ExtendTo({3, 5}));
  EXPECT_EQ(block, Block({3, 5}));

  // Each position breaks one coordinate only, so neither comparison in ExtendTo can stand in for
  // the other.
  EXPECT_FALSE(block.ExtendTo({2, 9}));  // left of the first corner
  EXPECT_FALSE(block.ExtendTo({9, 4}));  // above it
  EXPECT_EQ(block.bottomRight, (CellPos{3, 5}));

  EXPECT_TRUE(block.ExtendTo({7, 5}));  // same row is allowed
  EXPECT_TRUE(block.ExtendTo({9, 9}));
  // ExtendTo compares with topLeft alone, so the earlier corner (9, 9) sets no lower limit.
  EXPECT_TRUE(block.ExtendTo({4, 6}));  // shrinks back toward the first corner
  EXPECT_EQ(block, Block({3, 5}, {4, 6}));
}

TEST(BlockTest, ContainsIsInclusiveOnAllFourEdges) {
  const Block block({3, 5}, {4, 6});
  struct Case {
    CellPos pos;
    bool inside;
  };
  // The first four are the corners of this 2 by 2 block; each of the others breaks exactly one of
  // the four comparisons.
  const Case cases[] = {
      {{3, 5}, true},  {{4, 6}, true},  {{3, 6}, true},  {{4, 5}, true},
      {{2, 5}, false}, {{3, 7}, false}, {{5, 6}, false}, {{4, 4}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(block.Contains(c.pos), c.inside) << c.pos.col << "," << c.pos.row;
  }
}

TEST(BlockTest, NoBuiltBlockContainsColumnOrRowZero) {
  Block block;
  block.Init({1, 1});
  ASSERT_TRUE(block.ExtendTo({MaxColumns, MaxRows}));
  EXPECT_TRUE(block.Contains({MaxColumns, MaxRows}));
  EXPECT_FALSE(block.Contains({0, 1}));
  EXPECT_FALSE(block.Contains({1, 0}));
  EXPECT_FALSE(block.Contains({0, 0}));
}

}  // namespace
}  // namespace quorex
