// The front end against the table parser on texts of the arithmetic language: every field of
// the result (kind, value bits, error flag, syntax error, cursor place), the text left behind
// and the compiled form made on the way must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"
#include "formula/formula_scanner.h"
#include "formula/table_parser.h"

namespace quorex {
namespace {

// Feeds one text to FormulaParser and TableParser over the same small cell table and fails where
// their outcomes part. Each test supplies texts, from a fixed list or from seeded generators, and
// Same does the parsing and comparing. The parsers are members reused from text to text, so Init
// has to come before each parse. Texts with extended tokens are kept out of Same, because it
// rejects an extended result.
class ParserDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CellPos takes the column first, so {3, 1} is C1. Its 1E4000 is beyond a double's range and
    // needs the wide long double.
    Put(New<ValueCell>(CellPos{1, 1}, false, 3.0L));
    Put(New<ValueCell>(CellPos{2, 1}, false, -0.25L));
    Put(New<ValueCell>(CellPos{3, 1}, false, 1E4000L));
    Put(New<ValueCell>(CellPos{1, 2}, true, 0.0L));
    Put(New<ValueCell>(CellPos{3, 3}, false, 7.0L));
    TextBuffer label;
    ASSERT_TRUE(label.Assign("'label"));
    Put(TextCell::Make(CellPos{2, 2}, label).release());
    Put(New<RepeatCell>(CellPos{4, 1}, '-'));
    TextBuffer formula;
    ASSERT_TRUE(formula.Assign("A1*2"));
    Put(FormulaCell::Make(CellPos{2, 3}, false, 6.0L, formula).release());
  }
  void Put(Cell* cell) {
    Owned<Cell> owned(cell);
    // ASSERT_TRUE leaves only Put, so after a failure SetUp still goes on to the next cell.
    ASSERT_TRUE(cells.AddCell(owned));
  }

  // Parses the text with both and compares; false (with a message) at the first difference.
  ::testing::AssertionResult Same(const std::string& entry, uint16_t maxColumn = 64,
                                  uint16_t maxRow = 64) {
    // Each parser gets its own buffer, since a parse may change the text and the two remainders
    // are compared below.
    TextBuffer a, b;
    if (!a.Assign(entry) || !b.Assign(entry)) return ::testing::AssertionFailure() << "memory";
    FormulaCompiler compileA(cells), compileB(cells);
    front.Init(cells, a, maxColumn, maxRow);
    table.Init(cells, b, maxColumn, maxRow);
    const ParseResult x = front.ParseCompiling(compileA);
    const ParseResult y = table.ParseCompiling(compileB);
    auto fail = [&](const char* what) {
      return ::testing::AssertionFailure() << what << " differs for \"" << entry << "\"";
    };
    if (x.extended) return fail("extended");
    if (x.kind != y.kind) return fail("kind");
    if (x.error != y.error) return fail("syntax error");
    // The cursor counts only for a rejected text; after a success the two positions may differ.
    if (x.position != y.position && !x.ok()) return fail("position");
    // Compared before the early return, so that rejected texts are covered too.
    if (a.View() != b.View()) return fail("text");
    if (!x.ok()) return ::testing::AssertionSuccess();
    if (x.valueError != y.valueError) return fail("error flag");
    // Ten bytes are the x87 extended value; the rest of a long double is padding with no defined
    // content. Comparing bits also tells -0 from +0.
    if (std::memcmp(&x.value, &y.value, 10) != 0) return fail("value bits");
    const SmallBlock formA = compileA.Finish(), formB = compileB.Finish();
    if (static_cast<bool>(formA) != static_cast<bool>(formB)) return fail("form presence");
    // Sizes go first, so memcmp cannot run past the shorter form. Two absent forms count as equal.
    if (formA && (formA.size() != formB.size() ||
                  std::memcmp(formA.data(), formB.data(), formA.size()) != 0)) {
      return fail("compiled form");
    }
    return ::testing::AssertionSuccess();
  }

  CellTable cells;
  FormulaParser front;
  TableParser table;
};

TEST_F(ParserDifferentialTest, ChosenTexts) {
  // Several texts sit on a limit: BL is column 64 (2*26+12), the last one allowed, while A65 is
  // one row too far; e^11356 still fits a long double and e^11357 overflows.
  const char* texts[] = {
      "1+2*3", "(1+2)*3", "2^3^2", "10-2-3", "12/4/3", "-2^2", "0-2^2", "2^-1", ".5*2",
      "1.5E2", "1e+2", "1.2.3", ".", "A1*3", "+A1", "A1..A3", "A1:A3", "A3..A1", "B2..A3",
      "A1..B2", "@sqrt(16)", "@SQRT(-1)", "@LN(0)", "@ROUND(2.5)", "@TRUNC(-2.7)",
      "@ROUND(2E9)", "@SIN 1", "@FOO(1)", "1 2", "(1", "A1..", "--1", "1)", "((((((((1))))))))",
      "(((((((1)))))))", "1+(2+(3+(4+5)))", "\\-", "\\", "'x", " x", "A1+B2", "C1*0",
      "-(A1..B1)", "@ABS(-A1..C3)", "@ROUNDX1", "@LNA1", "1..2", "A1 .. B2", "A1..+",
      "2^2^2^2^2^2", "-A1^-A1^-A1", "1/0+(2", "A0", "ZZZ1", "BL1", "A65", "1e", "1e5e",
      "@EXP(11356)", "@EXP(11357)", "0^0", "(-8)^(1/3)", "1E4932*10", "", "+", "++1",
  };
  for (const char* text : texts) EXPECT_TRUE(Same(text)) << text;
}

// Random texts of the arithmetic language's tokens (and a few bad characters), mostly
// well-formed and now and then anything at all.
TEST_F(ParserDifferentialTest, RandomTexts) {
  const char* operands[] = {"1", "2.5", "0", ".5", "1E3", "1.2.3", "A1", "B2", "C3", "D1",
                            "B3", "C1", "a1", "A1..C3", "A1:B1", "C3..A1", "@ABS(", "@SQRT(",
                            "@ROUND(", "@LN(", "@EXP(", "@TRUNC(", "(", "-", "A99"};
  const char* operators[] = {"+", "-", "*", "/", "^", ")", "..", ":", "#", " ", "", "1"};
  // The fixed seed and plain modulo repeat the same texts on every run.
  std::mt19937 random(21);
  int accepted = 0;
  for (int n = 0; n < 60000; ++n) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 16);
    bool operand = true;
    for (int i = 0; i < count; ++i) {
      // One time in seven the expected sort of piece is swapped, which yields ill-formed texts.
      if (random() % 7 == 0) operand = !operand;
      const std::string piece = operand ? operands[random() % std::size(operands)]
                                        : operators[random() % std::size(operators)];
      text += piece;
      if (random() % 4 == 0) text += ' ';
      // After "1" an operator is due; after "@ABS(" an operand still is. The empty piece occurs
      // only among the operators, where !operand ends the test before back() could be called on
      // it.
      operand = !operand || piece == "(" || piece == "-" || piece.back() == '(';
      // A closing parenthesis completes an operand, so an operator follows it.
      if (piece == ")") operand = false;
    }
    if (text.empty() || text[0] == '=' ||
        HasExtendedToken(text, 1, 64, 64)) {
      continue;
    }
    ASSERT_TRUE(Same(text));
    TextBuffer probe;
    ASSERT_TRUE(probe.Assign(text));
    table.Init(cells, probe, 64, 64);
    if (table.Parse().ok()) ++accepted;
  }
  // Guards against a generator whose texts are nearly all rejected, which would leave values and
  // compiled forms hardly compared.
  EXPECT_GT(accepted, 3000);
}

// Texts of random characters of the language's alphabet, which reach the scanner's corners.
TEST_F(ParserDifferentialTest, RandomCharacters) {
  // A character listed twice, such as the blank, is drawn twice as often.
  const std::string alphabet = "0123456789.eEAaBbCcDZ@+-*/^():  #'\\SQRTLNOUDXPIBS";
  std::mt19937 random(5);
  for (int n = 0; n < 60000; ++n) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i) text += alphabet[random() % alphabet.size()];
    if (text[0] == '=' || HasExtendedToken(text, 1, 64, 64)) continue;
    ASSERT_TRUE(Same(text));
  }
}

TEST_F(ParserDifferentialTest, StackLimitOnlyForTheArithmeticLanguage) {
  EXPECT_TRUE(Same("((((((((1))))))))"));
  TextBuffer text;
  // The appended "=1" makes the text extended, and the same eight parentheses are then accepted;
  // the value 1 is the true comparison.
  ASSERT_TRUE(text.Assign("((((((((1))))))))=1"));
  front.Init(cells, text, 64, 64);
  const ParseResult wide = front.Parse();
  EXPECT_TRUE(wide.ok());
  EXPECT_TRUE(wide.extended);
  EXPECT_EQ(wide.value, 1);
  // Deep nesting in the extended language stops at its own limit.
  std::string deep = "@SUM(";
  for (int i = 0; i < 70; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 70; ++i) deep += ")";
  deep += ")";
  ASSERT_TRUE(text.Assign(deep));
  front.Init(cells, text, 64, 64);
  EXPECT_EQ(front.Parse().error, SyntaxError::StackOverflow);
}

}  // namespace
}  // namespace quorex
