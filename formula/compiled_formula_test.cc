#include "formula/compiled_formula.h"

#include <gtest/gtest.h>

#include <string>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/real10.h"
#include "cells/text_buffer.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"

namespace quorex {
namespace {

// A table with a number, a label, an error value, a repeat and a formula, and the form that the
// parser makes of a text against it.
class CompiledFormulaTest : public ::testing::Test {
 protected:
  CompiledFormulaTest() {
    Add(MakeOwned<ValueCell>(CellPos{1, 1}, false, 3));     // A1 3
    Add(MakeOwned<ValueCell>(CellPos{2, 1}, false, 0.5L));  // B1 0.5
    TextBuffer label;
    EXPECT_TRUE(label.Assign("'x"));
    Add(MakeOwned<TextCell>(CellPos{3, 1}, std::move(label)));  // C1 a label
    Add(MakeOwned<ValueCell>(CellPos{4, 1}, true, 0));          // D1 an error value
    Add(MakeOwned<RepeatCell>(CellPos{5, 1}, '-'));             // E1 a repeat
    TextBuffer formula;
    EXPECT_TRUE(formula.Assign("A1*2"));
    Add(MakeOwned<FormulaCell>(CellPos{1, 2}, false, 6, std::move(formula)));  // A2 6
  }
  void Add(Owned<Cell> cell) { ASSERT_TRUE(cells.AddCell(cell)); }

  // Parses the text with the compiler attached; the form, or empty after a syntax error.
  SmallBlock Compile(const std::string& source) {
    TextBuffer text;
    EXPECT_TRUE(text.Assign(source));
    FormulaCompiler compiler(cells);
    parser.Init(cells, text, MaxColumns, MaxRows);
    last = parser.ParseCompiling(compiler);
    if (!last.ok()) return SmallBlock();
    return compiler.Finish();
  }

  CellTable cells;
  FormulaParser parser;
  ParseResult last;  // what the last Compile's parse gave
  BlockSums blocks;
};

// The parser's own cases and some of every instruction: the form gives the parse's bits.
TEST_F(CompiledFormulaTest, FormsGiveTheParsersBits) {
  const char* const texts[] = {
      "1+2*3",
      "(1+2)*3",
      "2^3^2",
      "10-2-3",
      "12/4/3",
      "-2^2",
      "0-2^2",
      "2^-1",
      ".5*2",
      "1.5E2",
      "1e+2",
      "1.2.3",
      "A1*3",
      "+A1",
      "A1..A3",
      "A1:B2",
      "A1..B2",
      "C1+1",
      "A1+(B1*(A2-1))/(A1-A1)",
      "@sqrt(16)",
      "@SQRT(-1)",
      "@LN(0)",
      "@ROUND(2.5)",
      "@TRUNC(-2.7)",
      "@ROUND(2E9)",
      "A2/B1-A1^B1",
      "1-(A1*A2)",
      "2/(A1+1)",
      "2^(A1-1)",
      "(A1+1)^(B1+1)",
      "-(A1..B1)",
      "A1..B1^2",
      "D1+1",
      "E1*0",
      "A1/(A2-6)",
      "@EXP(11357)",
      "@SQR(1E2467)",
      "1E5000*0",
      "A9+7.25",
      "@COS(A1)*@SIN(A1)-@ATAN(A2)+@ABS(-A1)",
      "(((((((A1)))))))",
      "123456789012345678901*A1",
  };
  for (const char* source : texts) {
    SmallBlock form = Compile(source);
    const bool valueError = last.valueError;
    const Real expected = last.value;
    ASSERT_TRUE(form) << source;
    Real value = 0;
    const RunOutcome outcome = RunCompiled(form, cells, HeldResult{}, blocks, value);
    ASSERT_NE(outcome, RunOutcome::Unavailable) << source;
    EXPECT_EQ(outcome == RunOutcome::Error, valueError) << source;
    if (!valueError) {
      uint8_t a[10], b[10];
      EncodeReal(value, a);
      EncodeReal(expected, b);
      EXPECT_EQ(std::string(a, a + 10), std::string(b, b + 10)) << source;
    }
  }
}

TEST_F(CompiledFormulaTest, SyntaxErrorsAndNonFormulasMakeNoForm) {
  for (const char* source : {"A3..A1", "1 2", "(1", "A1..", "--1", "1)", "@SIN 1", "'A1+1"}) {
    EXPECT_FALSE(Compile(source)) << source;
  }
}

// A formula of one or two references keeps its form within a few bytes: it and the pointer in
// the cell stay under 48 bytes.
TEST_F(CompiledFormulaTest, SmallFormulasTakeFewBytes) {
  EXPECT_LE(Compile("A1*2+1").size(), 24u);
  EXPECT_LE(Compile("A1+B1").size(), 32u);
  EXPECT_LE(Compile("A1*2+B1").size(), 32u);
  EXPECT_LE(Compile("A2+1").size(), 24u);
}

// A reference resolved to a cell follows the table once resolved again: a number stored where
// the position was empty, a formula replaced by a label.
TEST_F(CompiledFormulaTest, ResolvingAgainFollowsTheTable) {
  SmallBlock form = Compile("A3+A2");
  ASSERT_TRUE(form);
  Real value = 0;
  ASSERT_EQ(RunCompiled(form, cells, HeldResult{}, blocks, value), RunOutcome::Value);
  EXPECT_EQ(value, 6);
  Add(MakeOwned<ValueCell>(CellPos{1, 3}, false, 4));
  ResolveCompiled(form, cells);
  ASSERT_EQ(RunCompiled(form, cells, HeldResult{}, blocks, value), RunOutcome::Value);
  EXPECT_EQ(value, 10);
  cells.RemoveCell(CellPos{1, 2});
  TextBuffer label;
  ASSERT_TRUE(label.Assign("'y"));
  Add(MakeOwned<TextCell>(CellPos{1, 2}, std::move(label)));
  ResolveCompiled(form, cells);
  EXPECT_EQ(RunCompiled(form, cells, HeldResult{}, blocks, value), RunOutcome::Error);
}

// The result just computed is taken from the held result, the same bits as the cell's.
TEST_F(CompiledFormulaTest, HeldResultStandsForItsCell) {
  SmallBlock form = Compile("A2+1");
  ASSERT_TRUE(form);
  const Cell* a2 = cells.CellAt(CellPos{1, 2});
  Real value = 0;
  ASSERT_EQ(RunCompiled(form, cells, HeldResult{a2, false, 6}, blocks, value), RunOutcome::Value);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(RunCompiled(form, cells, HeldResult{a2, true, 0}, blocks, value), RunOutcome::Error);
}

}  // namespace
}  // namespace quorex
