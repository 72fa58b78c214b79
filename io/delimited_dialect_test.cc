/*
 * Checks the sniffed delimiter and the decimal-comma numbers on small tables of texts, and the
 * limit on how much is sniffed on longer texts built in loops.
 */
#include "io/delimited_dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorex {
namespace {

TEST(DelimitedDialectTest, TheDelimiterIsSniffedFromTheFirstLines) {
  struct Case {
    const char* what;
    std::string text;
    char delimiter;
  };
  // In the ragged case the commas number 2, 1 and 0, so no delimiter is consistent and the comma
  // wins by standing on two lines. In the tab case the commas number 0 and then 2, while one tab
  // stands on both lines.
  const std::vector<Case> cases = {
      {"commas", "a,b,c\n1,2,3\n", ','},
      {"semicolons with decimal commas", "a;b\n1,5;2,25\n3;4,5\n", ';'},
      {"tabs with commas in texts", "name\tcity\nSmith, J\tParis, TX\n", '\t'},
      {"bars", "a|b|c\n1|2|3\n", '|'},
      {"CRLF line ends", "a;b\r\n1;2\r\n", ';'},
      {"a byte-order mark", "\xEF\xBB\xBF" "a\tb\n1\t2\n", '\t'},
      {"quoted delimiters do not count", "\"x;y;z\",b\n\"p;q\",c\n", ','},
      {"empty lines are skipped", "a;b\n\n1;2\n\n", ';'},
      {"ragged rows: the delimiter on the most lines", "a,b,c\n1,2\n3\n", ','},
      {"one column", "alpha\nbeta\n", ','},
      {"nothing", "", ','},
      {"a quoted line end", "\"two\nlines\";b\nc;d\n", ';'},
  };
  for (const Case& c : cases) {
    const DelimitedDialect dialect = SniffDialect(c.text);
    EXPECT_EQ(dialect.delimiter, c.delimiter) << c.what;
    EXPECT_EQ(dialect.decimalComma, c.delimiter != ',') << c.what;
  }
}

TEST(DelimitedDialectTest, OnlyTheFirstLinesAreLookedAt) {
  // Twenty lines of two tabs, then lines of semicolons: still tabs.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "a\tb\tc\n";
  // If these lines counted, neither delimiter would be consistent and the semicolon would win,
  // with 100 lines against 20.
  for (int i = 0; i < 100; ++i) text += "x;y;z;w\n";
  EXPECT_EQ(SniffDialect(text).delimiter, '\t');
  // A line cut off by the 64 KiB limit does not spoil a consistent count.
  std::string longLines;
  while (longLines.size() < 70 * 1024) longLines += std::string(3000, 'x') + ";1;2\n";
  EXPECT_EQ(SniffDialect(longLines).delimiter, ';');
}

TEST(DelimitedDialectTest, DecimalCommaNumbers) {
  const struct {
    const char* field;
    std::optional<Real> value;
  } cases[] = {
      {"1,5", 1.5L},       {"-0,25", -0.25L}, {"+3,5E2", 350.0L}, {"12", std::nullopt},
      {"1.5", std::nullopt}, {"1,5,6", std::nullopt}, {",5", std::nullopt},
      {"1,", std::nullopt}, {"1.000,5", std::nullopt}, {"a,b", std::nullopt},
      {" 1,5", std::nullopt},
  };
  for (const auto& c : cases) {
    // "+3,5E2" is read as "+3.5E2", which is 350. "1.000,5" is refused for its point, while " 1,5"
    // has digits on both sides of its comma and is refused only when the number itself is read.
    EXPECT_EQ(ReadDecimalCommaNumber(c.field), c.value) << c.field;
  }
}

}  // namespace
}  // namespace quorex
