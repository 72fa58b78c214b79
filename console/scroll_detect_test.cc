#include "console/scroll_detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorex {
namespace {

// Screens as one string per row; rows compare cell by cell.
std::optional<ScrollBand> Find(const std::vector<std::string>& before,
                               const std::vector<std::string>& after, int maxShift = 3) {
  const int columns = static_cast<int>(before.front().size());
  return FindScroll(static_cast<int>(before.size()), columns, maxShift,
                    [&](int newRow, int oldRow) {
                      const std::string& a = after[static_cast<std::size_t>(newRow - 1)];
                      const std::string& b = before[static_cast<std::size_t>(oldRow - 1)];
                      int differing = 0;
                      for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
                      return differing;
                    });
}

// A row of 8 cells that differs in every cell from the rows of other numbers.
std::string Row(int n) { return std::string(8, static_cast<char>('a' + n)); }

// A screen of `rows` rows: a fixed heading row, then the rows numbered from `from`.
std::vector<std::string> Numbered(int rows, int from) {
  std::vector<std::string> screen{"HEADING."};
  for (int i = 0; i < rows - 1; ++i) screen.push_back(Row(from + i));
  return screen;
}

TEST(ScrollDetectTest, FindsBandsMovedUpOrDown) {
  const std::vector<std::string> start = Numbered(10, 0);
  struct Case {
    int by;  // how far the numbered rows moved up
    ScrollBand band;
  };
  for (const Case& c :
       {Case{1, {2, 10, 1}}, Case{3, {2, 10, 3}}, Case{-1, {2, 10, -1}}, Case{-2, {2, 10, -2}}}) {
    SCOPED_TRACE(c.by);
    EXPECT_EQ(Find(start, Numbered(10, c.by)), c.band);
  }
}

TEST(ScrollDetectTest, ToleratesRowsThatDifferInAFewCells) {
  // A window whose left border column is redrawn with new numbers after the scroll.
  std::vector<std::string> before, after;
  for (int i = 0; i < 12; ++i) {
    before.push_back(std::to_string(i % 10) + "|" + Row(i).substr(2));
    after.push_back(std::to_string(i % 10) + "|" + Row(i + 1).substr(2));
  }
  before.push_back("status..");
  after.push_back("status..");
  EXPECT_EQ(Find(before, after), (ScrollBand{1, 12, 1}));
}

TEST(ScrollDetectTest, NothingWorthScrolling) {
  const std::vector<std::string> start = Numbered(10, 0);
  EXPECT_EQ(Find(start, start), std::nullopt) << "unchanged";
  std::vector<std::string> oneRow = start;
  oneRow[4] = "changed!";
  EXPECT_EQ(Find(start, oneRow), std::nullopt) << "one row changed in place";
  EXPECT_EQ(Find(start, Numbered(10, 5)), std::nullopt) << "moved further than the limit";
  EXPECT_EQ(Find(start, Numbered(10, 1), 0), std::nullopt) << "no shift allowed";
  // Rows that match their shifted neighbours only here and there.
  std::vector<std::string> scattered = start;
  for (std::size_t y = 1; y < 10; y += 3) scattered[y] = start[y + 1];
  EXPECT_EQ(Find(start, scattered), std::nullopt);
  EXPECT_EQ(Find({"abc"}, {"abd"}), std::nullopt) << "a single row";
}

TEST(ScrollDetectTest, KeepsTheBandToTheRowsThatMoved) {
  // Rows 3..7 of 12 move up by one; the rows around them stay as they were.
  std::vector<std::string> before, after;
  for (int i = 0; i < 12; ++i) before.push_back(Row(i));
  after = before;
  for (std::size_t y = 3; y <= 6; ++y) after[y - 1] = before[y];
  after[6] = "new line";
  EXPECT_EQ(Find(before, after), (ScrollBand{3, 7, 1}));
}

}  // namespace
}  // namespace quorex
