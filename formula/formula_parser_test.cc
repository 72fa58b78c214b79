#include "formula/formula_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_name.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "base/memory.h"
#include "formula/parse_tables.h"

namespace quorex {
namespace {

// What one parse gave.
struct Outcome {
  bool ok = false;
  uint8_t kind = 0;
  Real value = 0;
  bool valueError = false;
  uint8_t errorNumber = 0;
  uint16_t position = 0;
  std::string text;     // the text after the parse
  std::string message;  // the syntax error's message, if any
};

// A sheet's cell table with a few cells, and a parser.
class FormulaParserTest : public ::testing::Test {
 protected:
  void PutValue(CellPos pos, Real value, bool error = false) {
    Owned<Cell> cell(New<ValueCell>(pos, error, value));
    ASSERT_TRUE(cells.AddCell(cell));
  }
  void PutText(CellPos pos, std::string_view label) {
    TextBuffer text;
    ASSERT_TRUE(text.Assign(label));
    Owned<Cell> cell(TextCell::Make(pos, text).release());
    ASSERT_TRUE(cells.AddCell(cell));
  }
  void PutFormula(CellPos pos, std::string_view formula, Real value, bool error = false) {
    TextBuffer text;
    ASSERT_TRUE(text.Assign(formula));
    Owned<Cell> cell(FormulaCell::Make(pos, error, value, text).release());
    ASSERT_TRUE(cells.AddCell(cell));
  }
  void PutRepeat(CellPos pos, char fill) {
    Owned<Cell> cell(New<RepeatCell>(pos, fill));
    ASSERT_TRUE(cells.AddCell(cell));
  }

  Outcome Run(std::string_view entry, uint16_t maxColumn = MaxColumns, uint16_t maxRow = MaxRows) {
    TextBuffer text;
    EXPECT_TRUE(text.Assign(entry));
    parser.Init(cells, text, maxColumn, maxRow);
    const ParseResult result = parser.Parse();
    Outcome out;
    out.ok = result.ok();
    out.kind = static_cast<uint8_t>(result.kind);
    out.value = result.value;
    out.valueError = result.valueError;
    out.errorNumber = static_cast<uint8_t>(result.error);
    out.position = result.position;
    out.text = std::string(text.View());
    out.message = std::string(result.message());
    EXPECT_EQ(out.ok, out.message.empty()) << entry;
    if (!out.ok) {
      EXPECT_EQ(result.kind, CellKind::Empty) << entry;
    }
    return out;
  }

  CellTable cells;
  FormulaParser parser;
};

// A text that parses: its kind, and its value or an error value.
struct ValueCase {
  const char* text;
  uint8_t kind;
  bool valueError;
  Real value;
};

// A text with a syntax error: the error, and where the editor's cursor goes.
struct SyntaxCase {
  const char* text;
  int errorNumber;
  uint16_t position;
};

constexpr uint8_t Value = 1, Text = 2, Formula = 3, Repeat = 4;

TEST_F(FormulaParserTest, EvaluatesExpressions) {
  const ValueCase cases[] = {
      // precedence and grouping
      {"1+2*3", Value, false, 7},
      {"(1+2)*3", Value, false, 9},
      {"2^3^2", Value, false, 512},
      {"10-2-3", Value, false, 5},
      {"12/4/3", Value, false, 1},
      {"-2^2", Value, true, 0},  // unary minus binds tighter: (-2)^2
      {"0-2^2", Value, false, -4},
      {"2^-1", Value, false, 0.5L},
      {"-(3)*-2", Value, false, 6},
      {" 1", Text, false, 0},  // a blank in front makes a label
      {"1 +  2 ", Value, false, 3},
      // numbers
      {".5*2", Value, false, 1},
      {"1.5E2", Value, false, 150},
      {"1e+2", Value, false, 100},
      {"2.5e-1", Value, false, 0.25L},
      {"1E5", Value, false, 100000},
      {"999999999999999999", Value, false, 999999999999999999.0L},  // 18 digits
      {"1234567890123456789", Value, false, 1234567890123456789.0L},
      {"123456789012345678901234567890", Value, false, 123456789012345678901234567890.0L},
      {"0007", Value, false, 7},
      {"1.2.3", Value, true, 0},  // does not convert
      {"1..5", Value, true, 0},   // a run that starts with a digit takes both points
      {"1E", Value, true, 0},     // exponent without digits
      {"1E-", Value, true, 0},
      {"1E9999", Value, true, 0},  // beyond the range
      {"2*3", Value, false, 6},
      // arithmetic errors never stop the parse
      {"1/0", Value, true, 0},
      {"1/0+2", Value, true, 0},
      {"1E4000*1E4000", Value, true, 0},  // a product beyond the range
      {"1E4932+1E4932", Value, true, 0},  // a sum beyond the range
      {"-1E4932-1E4932", Value, true, 0},
      {"1E-4000/1E4000", Value, false, 0},  // too small: the nearest value, 0
      // powers
      {"0^2", Value, true, 0},
      {"(-8)^(1/3)", Value, true, 0},
      {"10^3", Value, false, 1000},  // whole exponents are exact
      {"10^-3", Value, false, 0.001L},
      {"3^0", Value, false, 1},
      {"2^16383", Value, false, std::ldexp(1.0L, 16383)},  // t = 11355.8, just inside
      {"2^16384", Value, true, 0},                         // t = 11356.5, outside
      {"0.5^16384", Value, true, 0},
      // functions, upper and lower case, at and past their limits
      {"@sqrt(16)", Value, false, 4},
      {"@SQRT(0)", Value, false, 0},
      {"@SQRT(-1)", Value, true, 0},
      {"@SQR(3)", Value, false, 9},
      {"@Sqr(-1E2466)", Value, false, 1E2466L * 1E2466L},
      {"@SQR(2E2466)", Value, true, 0},
      {"@LN(1)", Value, false, 0},
      {"@LN(0)", Value, true, 0},
      {"@LN(-1)", Value, true, 0},
      {"@EXP(0)", Value, false, 1},
      {"@EXP(-11356)", Value, false, std::exp(-11356.0L)},
      {"@EXP(11357)", Value, true, 0},
      {"@EXP(-11357)", Value, true, 0},
      {"@ROUND(2.5)", Value, false, 2},
      {"@ROUND(3.5)", Value, false, 4},
      {"@ROUND(-2.5)", Value, false, -2},
      {"@ROUND(1E9)", Value, false, 1E9L},
      {"@ROUND(2E9)", Value, true, 0},
      {"@TRUNC(-2.7)", Value, false, -2},
      {"@TRUNC(-1E9)", Value, false, -1E9L},
      {"@TRUNC(-1.5E9)", Value, true, 0},
      {"@ABS(-3)", Value, false, 3},
      {"@ATAN(0)", Value, false, 0},
      {"@COS(0)", Value, false, 1},
      {"@SIN(0)", Value, false, 0},
      {"-@ABS(2)", Value, false, -2},
      {"@ABS(@SQRT(-1))", Value, true, 0},  // an error value inside a function stays one
      // classification
      {"'1+2", Text, false, 0},
      {"'", Text, false, 0},
      {"\\-", Repeat, false, 0},
      {"\\\\", Repeat, false, 0},
  };
  for (const ValueCase& c : cases) {
    const Outcome out = Run(c.text);
    ASSERT_TRUE(out.ok) << c.text << ": " << out.message;
    EXPECT_EQ(out.kind, c.kind) << c.text;
    EXPECT_EQ(out.valueError, c.valueError) << c.text;
    EXPECT_EQ(out.value, c.value) << c.text;
  }
}

TEST_F(FormulaParserTest, ReportsSyntaxErrorsWithTheCursorPlace) {
  const SyntaxCase cases[] = {
      {".", 3, 1},                              // a lone point is a bad character
      {"", 3, 1},                               // the text ended at once
      {"+", 3, 1},                              // nothing left after the '+'
      {"1+", 3, 3},                             // just past the end
      {"1 2", 4, 3},                            // at the 2
      {"1)", 4, 2},                             // at the ')'
      {"(1", 7, 3},                             // past the end
      {"(1 2", 7, 5},                           // after the offending token
      {"A1..", 6, 5},                           // past the end
      {"A1..2", 6, 6},                          // after the offending token
      {"A1..B2..C3", 4, 7},                     // at the second range
      {"--1", 3, 3},                            // after the second minus
      {"-+1", 3, 3},                            // there is no unary plus
      {"1*-", 3, 4},                            // the text ended after a unary minus
      {"@SIN 1", 5, 7},                         // after the offending token
      {"@SIN", 5, 5},       {"@FOO(1)", 3, 1},  // an unknown name is a bad character
      {"1+#", 3, 3},                            // at the bad character itself
      {"\\", 3, 1},                             // a single '\' is no repeat cell
      {"\\ab", 3, 1},       {"1E12345", 4, 7},  // an exponent takes at most 4 digits
      {"A1B2", 4, 3},       {"A3..A1", 2, 7},   // the position of the token after the block
      {"A3..A1+1", 2, 7},                       // ... which is the '+'
      {"B2..A3", 2, 7},     {"B2:A1", 2, 6},
  };
  for (const SyntaxCase& c : cases) {
    const Outcome out = Run(c.text);
    EXPECT_FALSE(out.ok) << c.text;
    EXPECT_EQ(out.errorNumber, c.errorNumber) << c.text;
    EXPECT_EQ(out.position, c.position) << c.text;
    EXPECT_EQ(out.message, SyntaxErrorMessage(static_cast<SyntaxError>(c.errorNumber))) << c.text;
  }
}

TEST_F(FormulaParserTest, StackHoldsTenEntries) {
  const Outcome seven = Run("(((((((1)))))))");
  EXPECT_TRUE(seven.ok);
  EXPECT_EQ(seven.value, 1);

  const Outcome eight = Run("((((((((1))))))))");
  EXPECT_EQ(eight.errorNumber, 1);
  EXPECT_EQ(eight.message, "Parser stack overflow");
  EXPECT_EQ(eight.position, 11);  // after the first ')', which did not fit

  const Outcome chain = Run("1+(2+(3+(4+5)))");
  EXPECT_EQ(chain.errorNumber, 1);
  EXPECT_EQ(chain.position, 11);  // after the 4

  const Outcome flat = Run("1+(2+(3+4))");
  EXPECT_TRUE(flat.ok);
  EXPECT_EQ(flat.value, 10);

  // Right-grouped powers stack up too: each '^' waits for its right operand.
  EXPECT_TRUE(Run("2^1^1^1").ok);
  EXPECT_EQ(Run("2^1^1^1^1^1").errorNumber, 1);
}

TEST_F(FormulaParserTest, ReadsCellValues) {
  PutValue({1, 1}, 2.5L);
  PutFormula({2, 1}, "A1*2", 5);
  PutText({3, 1}, "'abc");
  PutRepeat({4, 1}, '-');
  PutValue({5, 1}, 0, true);  // an error value
  PutFormula({6, 1}, "1/0", 0, true);
  PutValue({7, 1}, INFINITY);  // a damaged value

  const ValueCase cases[] = {
      {"A1*3", Formula, false, 7.5L},   {"a1", Formula, false, 2.5L},
      {"B1+1", Formula, false, 6},  // the formula's last result
      {"Z99", Formula, false, 0},   // an empty position counts as 0
      {"C1", Formula, true, 0},     // a text cell
      {"D1", Formula, true, 0},     // a repeat cell
      {"E1", Formula, true, 0},     // an error value
      {"F1*0", Formula, true, 0},   // a formula with an error value
      {"G1", Formula, true, 0},     // not a finite number
      {"-A1", Formula, false, -2.5L},   {"@ROUND(A1)", Formula, false, 2},
      {"2*3+A1-A1", Formula, false, 6},
  };
  for (const ValueCase& c : cases) {
    const Outcome out = Run(c.text);
    ASSERT_TRUE(out.ok) << c.text << ": " << out.message;
    EXPECT_EQ(out.kind, c.kind) << c.text;
    EXPECT_EQ(out.valueError, c.valueError) << c.text;
    EXPECT_EQ(out.value, c.value) << c.text;
  }
}

TEST_F(FormulaParserTest, LeadingPlusIsRemovedFromTheText) {
  PutValue({1, 1}, 4);
  const Outcome out = Run("+A1");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.kind, Formula);
  EXPECT_EQ(out.value, 4);
  EXPECT_EQ(out.text, "A1");
  // Only one is removed, and a syntax error leaves the rest of the text alone.
  const Outcome twice = Run("++1");
  EXPECT_EQ(twice.errorNumber, 3);
  EXPECT_EQ(twice.text, "+1");
  // Labels keep their prefix.
  EXPECT_EQ(Run("'+1").text, "'+1");
}

TEST_F(FormulaParserTest, SumsBlocksInEveryShape) {
  for (uint16_t col = 1; col <= 3; ++col) {
    for (uint16_t row = 1; row <= 3; ++row) PutValue({col, row}, col * 10 + row);
  }
  PutText({5, 2}, "'x");

  const ValueCase cases[] = {
      {"A1..A3", Formula, false, 11 + 12 + 13},
      {"A1:A3", Formula, false, 11 + 12 + 13},
      {"A1..C1", Formula, false, 11 + 21 + 31},
      {"A1..B2", Formula, false, 11 + 12 + 21 + 22},
      {"B2..B2", Formula, false, 22},
      {"A1..C3", Formula, false, 198},
      {"-A1..A2", Formula, false, -23},  // unary minus applies to the whole block
      {"A1..A2*2", Formula, false, 46},  // a block binds tighter than '*'
      {"A3..Z3", Formula, false, 13 + 23 + 33},
      {"A1..E3", Formula, true, 0},  // a text cell inside
      {"E2..E2", Formula, true, 0},
  };
  for (const ValueCase& c : cases) {
    const Outcome out = Run(c.text);
    ASSERT_TRUE(out.ok) << c.text << ": " << out.message;
    EXPECT_EQ(out.kind, c.kind) << c.text;
    EXPECT_EQ(out.valueError, c.valueError) << c.text;
    EXPECT_EQ(out.value, c.value) << c.text;
  }

  // A sum beyond the range is an error value, though each cell is finite.
  PutValue({10, 1}, 1E4932L);
  PutValue({10, 2}, 1E4932L);
  EXPECT_TRUE(Run("J1..J2").valueError);
  EXPECT_FALSE(Run("J1..J1").valueError);
}

TEST_F(FormulaParserTest, BlockAtTheSheetEdge) {
  PutValue({MaxColumns, MaxRows}, 3);
  PutValue({MaxColumns - 1, MaxRows}, 4);
  const Outcome out = Run("CRXN65535..CRXO65535");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.value, 7);
}

// A block far larger than the sheet's cells is summed from the stored cells alone, in the
// order of the positions: 1E20 + 1 rounds back to 1E20, so another order would give 1.
TEST_F(FormulaParserTest, HugeBlockOverFewCellsSumsInPositionOrder) {
  PutValue({1, 65535}, -1E20L);
  PutValue({MaxColumns, 1}, 1);
  PutValue({1, 1}, 1E20L);
  PutValue({MaxColumns, MaxRows}, 0.25L);
  Outcome out = Run("A1..CRXO65535");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_FALSE(out.valueError);
  EXPECT_EQ(out.value, 0.25L);
  EXPECT_EQ(Run("B1..CRXO65534").value, 1);  // only CRXO1 inside

  PutText({500, 30000}, "a label");
  out = Run("A1..CRXO65535");
  EXPECT_TRUE(out.valueError);
  EXPECT_EQ(out.value, 0);
  EXPECT_FALSE(Run("A1..CRXO29999").valueError);  // the label lies below
  PutFormula({2, 2}, "1/0", 0, true);
  EXPECT_TRUE(Run("A1..CRXO29999").valueError);
}

// More cells inside a huge block than one visit collects: the sum is still bit for bit the
// one of a walk over every position (here the column's own block, walked position by
// position).
TEST_F(FormulaParserTest, HugeBlockOverManyCellsAgreesWithThePositionWalk) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-5, 25);
  std::vector<uint16_t> rows(20000);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint16_t>(i + 1);
  std::shuffle(rows.begin(), rows.end(), random);
  for (const uint16_t row : rows) {
    PutValue({1, row}, mantissa(random) * std::pow(10.0L, exponent(random)));
  }
  const Outcome walked = Run("A1..A20000");
  const Outcome huge = Run("A1..CRXO65535");
  ASSERT_TRUE(huge.ok) << huge.message;
  EXPECT_FALSE(huge.valueError);
  EXPECT_EQ(huge.value, walked.value);
  EXPECT_EQ(Run("A2..CRXO19999").value, Run("A2..A19999").value);
}

TEST_F(FormulaParserTest, NamesBeyondTheSheetLimitsAreNoReferences) {
  // With 100 columns and 10 rows, CW1 and A11 are no cell names: bad characters.
  EXPECT_EQ(Run("CV10", 100, 10).kind, Formula);
  const Outcome column = Run("1+CW1", 100, 10);
  EXPECT_EQ(column.errorNumber, 3);
  EXPECT_EQ(column.position, 3);
  EXPECT_EQ(Run("A11", 100, 10).errorNumber, 3);
  EXPECT_EQ(Run("A0").errorNumber, 3);
}

// The scanner reads cell names exactly as ParseCellName does, at the limits too.
TEST_F(FormulaParserTest, ScannerReadsCellNamesAsTheNameReaderDoes) {
  const char* names[] = {"A1",        "a1",     "zZ12",   "A01",       "A00001",      "A0",
                         "A00",       "A65535", "A65536", "A99999999", "A4294967296", "A4294967297",
                         "CRXO65535", "CRXP1",  "crxo1",  "ABCDE1",    "ABCDEF1",     "AAAAA1",
                         "ZZZZZ1",    "B",      "B2C",    "CV10"};
  const uint16_t limits[][2] = {{MaxColumns, MaxRows}, {100, 10}};
  for (const auto& limit : limits) {
    for (const char* name : names) {
      const CellName expected = ParseCellName(name, 1, limit[0], limit[1]);
      cells.Clear();
      if (expected.ok) PutValue(expected.pos, 7);
      const Outcome out = Run(name, limit[0], limit[1]);
      const bool whole = expected.ok && expected.length == static_cast<int>(std::strlen(name));
      EXPECT_EQ(out.ok, whole) << name << " " << limit[0];
      if (whole) {
        EXPECT_EQ(out.kind, Formula) << name;
        EXPECT_EQ(out.value, 7) << name;
      } else if (expected.ok) {
        EXPECT_EQ(out.position, expected.length + 1) << name;  // the rest is no operator
      } else {
        EXPECT_EQ(out.position, 1) << name;  // no name: a bad character at the start
      }
    }
  }
}

TEST_F(FormulaParserTest, FunctionNamesAreTriedInOrder) {
  // "@SQRT" is tried before "@SQR"; what follows a name is the next token.
  EXPECT_EQ(Run("@SQRT(16)").value, 4);
  EXPECT_EQ(Run("@SQR(16)").value, 256);
  EXPECT_EQ(Run("@sqrt (9)").value, 3);
  const Outcome extra = Run("@ABSX(1)");
  EXPECT_EQ(extra.errorNumber, 5);
  EXPECT_EQ(extra.position, 5);  // at the X, a name that is no cell
  EXPECT_EQ(FunctionName(Function::Sqrt), "@SQRT");
  EXPECT_EQ(FunctionName(Function::Trunc), "@TRUNC");
}

TEST_F(FormulaParserTest, ErrorValueDoesNotHideALaterSyntaxError) {
  const Outcome out = Run("1/0+(2");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.errorNumber, 7);
}

TEST_F(FormulaParserTest, RequestsNoMemory) {
  PutValue({1, 1}, 1);
  const char* texts[] = {"A1*2+1", "@SQRT(A1^2+B1^2)", "A1..C9", "A1..CRXO65535", "1 2", "1.5E3/7"};
  for (const char* text : texts) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Assign(text));
    parser.Init(cells, buffer, MaxColumns, MaxRows);
    AllocFailureScope scope;
    parser.Parse();
    EXPECT_EQ(scope.requests(), 0u) << text;
  }
}

TEST_F(FormulaParserTest, InitStartsEveryParseAfresh) {
  EXPECT_TRUE(Run("1/0").valueError);
  const Outcome next = Run("1");
  EXPECT_FALSE(next.valueError);
  EXPECT_EQ(next.kind, Value);
  EXPECT_EQ(Run("1 2").errorNumber, 4);
  EXPECT_EQ(Run("2").errorNumber, 0);
}

// The parse driven step by step, one table entry at a time, exactly as the grammar's tables
// read: the reference the parser's shortcuts (runs of one-entry reductions taken at once,
// token values written in place) must agree with. Tokens come ready-made with their places.
struct RefToken {
  TokenKind kind;
  const char* text;
  Real value;
  CellPos cell;
};

struct RefOutcome {
  bool ok = false;
  int errorNumber = 0;
  int position = 0;
  uint8_t kind = 0;
  bool valueError = false;
  bool valueKnown = true;  // false when a power was taken (not modelled here)
  Real value = 0;
};

// Cell A1 holds 3, B2 a label; every other position is empty.
constexpr CellPos kA1{1, 1}, kB2{2, 2};

RefOutcome ReferenceParse(const std::vector<const RefToken*>& tokens) {
  // Places: tokens are joined by one blank.
  std::vector<int> starts;
  int length = 0;
  for (const RefToken* t : tokens) {
    if (length > 0) ++length;
    starts.push_back(length + 1);
    length += static_cast<int>(std::string_view(t->text).size());
  }
  std::size_t next = 0;
  TokenKind token = TokenKind::End;
  int position = 1, tokenLength = 0;
  bool mathError = false, hasReference = false, valueKnown = true;
  const RefToken* scanned = nullptr;
  auto scan = [&] {
    if (next == tokens.size()) {
      token = TokenKind::End;
      position = length + 1;
      tokenLength = 0;
      return;
    }
    scanned = tokens[next];
    token = scanned->kind;
    const int len =
        token == TokenKind::Bad ? 0 : static_cast<int>(std::string_view(scanned->text).size());
    position = starts[next] + len;
    tokenLength = len;
    if (token == TokenKind::Cell) hasReference = true;
    if (token != TokenKind::Bad) ++next;
  };
  auto cellValue = [&](CellPos pos) -> Real {
    if (pos == kB2) {
      mathError = true;
      return 0;
    }
    return pos == kA1 ? 3 : 0;
  };
  StackEntry stack[FormulaParser::StackSize];
  int top = 0;
  RefOutcome out;
  StackEntry current;
  stack[top++] = current;
  scan();
  for (;;) {
    const Action& action = kActions[stack[top - 1].state][static_cast<std::size_t>(token)];
    if (action.kind == Action::Shift) {
      if (top == FormulaParser::StackSize) {
        out.errorNumber = 1;
        break;
      }
      current.state = action.argument;
      current.value = scanned->value;
      current.cell = scanned->cell;
      current.function = std::string_view(scanned->text) == "@ABS" ? Function::Abs : Function::Sqrt;
      stack[top++] = current;
      scan();
    } else if (action.kind == Action::Reduce) {
      const Rule rule = static_cast<Rule>(action.argument);
      const Production& production = ProductionOf(rule);
      const StackEntry* rhs = &stack[top - production.length];
      Real v = rhs[0].value;
      switch (rule) {
        case Rule::Add:
          v = rhs[0].value + rhs[2].value;
          break;
        case Rule::Subtract:
          v = rhs[0].value - rhs[2].value;
          break;
        case Rule::Multiply:
          v = rhs[0].value * rhs[2].value;
          break;
        case Rule::Divide:
          if (rhs[2].value == 0) {
            mathError = true;
            v = 0;
          } else {
            v = rhs[0].value / rhs[2].value;
          }
          break;
        case Rule::Power:
          valueKnown = false;
          v = 0;
          break;
        case Rule::Negate:
          v = -rhs[1].value;
          break;
        case Rule::BlockSum: {
          const CellPos a = rhs[0].cell, b = rhs[2].cell;
          if (a.col > b.col || a.row > b.row) {
            out.errorNumber = 2;
            break;
          }
          v = 0;
          for (int r = a.row; r <= b.row; ++r)
            for (int c = a.col; c <= b.col; ++c)
              v += cellValue({static_cast<uint16_t>(c), static_cast<uint16_t>(r)});
          break;
        }
        case Rule::CellValue:
          v = cellValue(rhs[0].cell);
          break;
        case Rule::Parens:
          v = rhs[1].value;
          break;
        case Rule::Call:
          if (rhs[0].function == Function::Abs) {
            v = std::fabs(rhs[2].value);
          } else if (rhs[2].value >= 0) {
            v = std::sqrt(rhs[2].value);
          } else {
            mathError = true;
            v = 0;
          }
          break;
        default:
          break;
      }
      if (out.errorNumber != 0) break;
      if ((rule == Rule::Add || rule == Rule::Subtract || rule == Rule::Multiply ||
           rule == Rule::Divide || rule == Rule::BlockSum) &&
          !std::isfinite(v)) {
        mathError = true;
      }
      top -= production.length;
      current.value = v;
      current.state = kGotos[static_cast<std::size_t>(production.symbol)][stack[top - 1].state];
      stack[top++] = current;
    } else if (action.kind == Action::Accept) {
      out.ok = true;
      out.kind = hasReference ? 3 : 1;
      out.valueError = mathError;
      out.valueKnown = valueKnown;
      out.value = mathError ? 0 : stack[top - 1].value;
      return out;
    } else {
      out.errorNumber = action.argument;
      if (action.back) position -= tokenLength;
      break;
    }
  }
  if (out.errorNumber == 2) position -= tokenLength;
  out.position = position;
  return out;
}

bool IsOperandStart(TokenKind kind) {
  return kind == TokenKind::Number || kind == TokenKind::Cell || kind == TokenKind::Function ||
         kind == TokenKind::OpenParen || kind == TokenKind::Minus;
}

TEST_F(FormulaParserTest, AgreesWithTheStepByStepParseOnRandomTokens) {
  PutValue(kA1, 3);
  PutText(kB2, "'label");
  const RefToken alphabet[] = {
      {TokenKind::Number, "1", 1, {}},       {TokenKind::Number, "2.5", 2.5L, {}},
      {TokenKind::Number, "0", 0, {}},       {TokenKind::Cell, "A1", 0, kA1},
      {TokenKind::Cell, "B2", 0, kB2},       {TokenKind::Cell, "C3", 0, {3, 3}},
      {TokenKind::Plus, "+", 0, {}},         {TokenKind::Minus, "-", 0, {}},
      {TokenKind::Times, "*", 0, {}},        {TokenKind::Divide, "/", 0, {}},
      {TokenKind::Power, "^", 0, {}},        {TokenKind::OpenParen, "(", 0, {}},
      {TokenKind::CloseParen, ")", 0, {}},   {TokenKind::Range, "..", 0, {}},
      {TokenKind::Range, ":", 0, {}},        {TokenKind::Function, "@ABS", 0, {}},
      {TokenKind::Function, "@SQRT", 0, {}}, {TokenKind::Bad, "#", 0, {}},
  };
  std::mt19937 random(11);
  int accepted = 0;
  for (int n = 0; n < 30000; ++n) {
    std::vector<const RefToken*> tokens;
    const int count = 1 + static_cast<int>(random() % 14);
    // Mostly well-formed: an operand where one is due, an operator after it; now and then
    // any token at all.
    bool operandDue = true;
    for (int i = 0; i < count; ++i) {
      const RefToken* t = &alphabet[random() % std::size(alphabet)];
      if (random() % 5 != 0) {
        while (IsOperandStart(t->kind) != operandDue) t = &alphabet[random() % std::size(alphabet)];
      }
      tokens.push_back(t);
      operandDue = IsOperandStart(t->kind) ? t->kind == TokenKind::Function
                                           : t->kind != TokenKind::CloseParen;
    }
    // A leading '+' is removed from the text before parsing; leave it out from the start.
    if (tokens.front()->kind == TokenKind::Plus) continue;
    std::string text;
    for (const RefToken* t : tokens) text += (text.empty() ? "" : " ") + std::string(t->text);
    const RefOutcome want = ReferenceParse(tokens);
    const Outcome got = Run(text);
    ASSERT_EQ(got.ok, want.ok) << text;
    if (!want.ok) {
      ASSERT_EQ(got.errorNumber, want.errorNumber) << text;
      ASSERT_EQ(got.position, want.position) << text;
      continue;
    }
    ++accepted;
    ASSERT_EQ(got.kind, want.kind) << text;
    if (!want.valueKnown) continue;
    ASSERT_EQ(got.valueError, want.valueError) << text;
    ASSERT_EQ(got.value, want.value) << text;
  }
  EXPECT_GT(accepted, 1000);  // the sample reaches the accepting paths often enough
}

}  // namespace
}  // namespace quorex
