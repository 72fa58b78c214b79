/*
 * Checks how SplitPaste chooses between tab-separated, CSV and single-line text, and which rows
 * and fields each choice gives.
 */
#include "io/paste_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorex {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(PasteGridTest, TabsFirstThenCsvThenOneLine) {
  struct Case {
    const char* what;
    std::string text;
    Rows rows;
  };
  // "12\n" gives a row: dropping its line end leaves the body shorter than the text, which rules
  // out the one-line result. An empty line among tabbed ones is a row with one empty field.
  const Case cases[] = {
      {"tab-separated", "a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}},
      {"tabs win over commas", "a,b\tc\r\nd", {{"a,b", "c"}, {"d"}}},
      {"ragged rows and empty fields", "a\t\tc\n\nx", {{"a", "", "c"}, {""}, {"x"}}},
      {"a lone CR ends a line", "1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
      {"CSV with quotes",
       "name,price\n\"Smith, J\",\"1,5\"\n",
       {{"name", "price"}, {"Smith, J", "1,5"}}},
      {"a quoted line end stays in its field", "\"a\nb\",c\nd,e", {{"a\nb", "c"}, {"d", "e"}}},
      {"bad CSV is one field per line", "\"open,x\ny", {{"\"open,x"}, {"y"}}},
      {"one line with its line end", "12\n", {{"12"}}},
  };
  for (const Case& c : cases) {
    const PasteGrid grid = SplitPaste(c.text);
    EXPECT_FALSE(grid.oneLine) << c.what;
    EXPECT_EQ(grid.rows, c.rows) << c.what;
  }
  // The rows have 3 fields and 1; the widest counts.
  EXPECT_EQ(SplitPaste("a\tb\tc\nd").Columns(), 3u);
}

// The comma alone doesn't make this CSV; that takes a line end.
TEST(PasteGridTest, OneLineWithoutTabsIsForTheEditor) {
  const PasteGrid grid = SplitPaste("+A1*2, or so");
  EXPECT_TRUE(grid.oneLine);
  EXPECT_EQ(grid.line, "+A1*2, or so");
  EXPECT_TRUE(grid.rows.empty());
}

}  // namespace
}  // namespace quorex
