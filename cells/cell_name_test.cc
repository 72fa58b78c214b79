/*
 * Checks ParseCellName with a table of names, start indexes and limits, then with a long run of
 * zeros and a TextBuffer. Each table row gives the full result expected, so success, position and
 * length are compared together.
 */
#include "cells/cell_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quorex {
namespace {

TEST(ParseCellNameTest, ReadsNamesAndRejectsWhatNamesNoCell) {
  // Columns count in base 26 without a zero digit: cv is 3 * 26 + 22 = 100, and CRXO is 3 * 17576
  // + 18 * 676 + 24 * 26 + 15 = 65535, the last column, so CRXP is one past it.
  const struct {
    const char* text;
    int start;
    uint16_t maxColumn, maxRow;
    bool ok;
    uint16_t col, row;
    int length;
  } cases[] = {
      {"A1", 1, 65535, 65535, true, 1, 1, 2},
      {"cv100", 1, 65535, 65535, true, 100, 100, 5},
      {"A01", 1, 65535, 65535, true, 1, 1, 3},
      {"CRXO65535", 1, 65535, 65535, true, 65535, 65535, 9},
      {"B7+C3", 1, 65535, 65535, true, 2, 7, 2},  // nothing after the digits is looked at
      {"B7+C3", 4, 65535, 65535, true, 3, 3, 2},  // from the start index on
      {"A1..B2", 1, 65535, 65535, true, 1, 1, 2},
      {"cv100", 1, 100, 100, true, 100, 100, 5},  // at both limits
      {"CW5", 1, 100, 65535, false, 0, 0, 0},     // column past the limit
      {"A101", 1, 100, 100, false, 0, 0, 0},      // row past the limit
      {"A0", 1, 65535, 65535, false, 0, 0, 0},
      {"1A", 1, 65535, 65535, false, 0, 0, 0},
      {"A", 1, 65535, 65535, false, 0, 0, 0},
      {"7", 1, 65535, 65535, false, 0, 0, 0},
      {" B7", 1, 65535, 65535, false, 0, 0, 0},
      {"", 1, 65535, 65535, false, 0, 0, 0},
      {"ABCDE1", 1, 65535, 65535, false, 0, 0, 0},  // five letters pass the last column
      {"CRXP1", 1, 65535, 65535, false, 0, 0, 0},
      {"A65536", 1, 65535, 65535, false, 0, 0, 0},
      {"A99999999999", 1, 65535, 65535, false, 0, 0, 0},
      {"A1", 0, 65535, 65535, false, 0, 0, 0},  // start outside the text
      {"A1", 3, 65535, 65535, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const CellName name = ParseCellName(c.text, c.start, c.maxColumn, c.maxRow);
    EXPECT_EQ(name.ok, c.ok) << c.text << " from " << c.start;
    // Failing rows list 0, 0 and 0: a failure must give back the default CellName, with no
    // half-read column or length.
    EXPECT_EQ(name.pos, (CellPos{c.col, c.row})) << c.text;
    EXPECT_EQ(name.length, c.length) << c.text;
  }
}

TEST(ParseCellNameTest, ReadsLongRunsOfLeadingZerosAndBuffers) {
  // Leading zeros leave the row at 0 however many there are, yet they count in the length: 1
  // letter + 300 zeros + 2 digits = 303, and the x ends the run.
  const std::string zeros = "B" + std::string(300, '0') + "12x";
  const CellName name = ParseCellName(zeros, 1, 65535, 65535);
  EXPECT_TRUE(name.ok);
  EXPECT_EQ(name.pos, (CellPos{2, 12}));
  EXPECT_EQ(name.length, 303);

  TextBuffer buffer;
  ASSERT_TRUE(buffer.Assign("@SUM(aa10)"));
  // Index 6, counted from 1, is the first a after the bracket; aa is 1 * 26 + 1 = 27.
  const CellName inBuffer = ParseCellName(buffer, 6, 65535, 65535);
  EXPECT_TRUE(inBuffer.ok);
  EXPECT_EQ(inBuffer.pos, (CellPos{27, 10}));
  EXPECT_EQ(inBuffer.length, 4);
}

}  // namespace
}  // namespace quorex
