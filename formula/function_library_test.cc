// The extended language through the front end: a table per family of functions, each case a
// text, its value (or an error value, or a syntax error), against a small sheet with numbers,
// an empty position, a label, an error value and a lookup table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "formula/compiled_formula.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"

namespace quorex {
namespace {

constexpr Real Err = -987654321.0L;  // stands for "an error value" in the tables

struct Case {
  const char* text;
  Real value;  // Err for an error value
};

class FunctionLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A1..A5: 1, 2, (empty), 'label, 4; B1 an error value; B2 a formula result 5.
    Value({1, 1}, 1);
    Value({1, 2}, 2);
    Label({1, 4}, "'label");
    Value({1, 5}, 4);
    Put(New<ValueCell>(CellPos{2, 1}, true, 0.0L));
    TextBuffer formula;
    ASSERT_TRUE(formula.Assign("A5+1"));
    Put(FormulaCell::Make(CellPos{2, 2}, false, 5.0L, formula).release());
    // D1..F4: a table sorted on its first column.
    const Real table[4][3] = {{10, 100, 1000}, {20, 200, 2000}, {30, 300, 3000}, {40, 400, 4000}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) {
        Value({static_cast<uint16_t>(4 + c), static_cast<uint16_t>(1 + r)}, table[r][c]);
      }
    }
  }
  void Put(Cell* cell) {
    Owned<Cell> owned(cell);
    ASSERT_TRUE(cells.AddCell(owned));
  }
  void Value(CellPos pos, Real v) { Put(New<ValueCell>(pos, false, v)); }
  void Label(CellPos pos, const char* text) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Assign(text));
    Put(TextCell::Make(pos, buffer).release());
  }
  ParseResult Run(const std::string& entry) {
    EXPECT_TRUE(text.Assign(entry));
    parser.Init(cells, text, MaxColumns, MaxRows);
    return parser.Parse();
  }
  // The extended form the parse makes gives the parse's bits when it runs.
  void CheckForm(const Case& c, const ParseResult& parsed) {
    TextBuffer again;
    ASSERT_TRUE(again.Assign(c.text));
    FormulaCompiler compiler(cells);
    parser.Init(cells, again, MaxColumns, MaxRows);
    const ParseResult r = parser.ParseCompiling(compiler);
    const SmallBlock form = compiler.Finish();
    ASSERT_TRUE(compiled::IsExtendedForm(form)) << c.text;
    bool error = false;
    Real value = 0;
    parser.RunForm(form, cells, error, value);
    if (parsed.isVolatile) return;
    EXPECT_EQ(error, r.valueError) << c.text;
    EXPECT_EQ(std::memcmp(&value, &r.value, 10), 0) << c.text;
  }
  void Check(const Case* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      const ParseResult r = Run(c.text);
      if (r.extended) CheckForm(c, r);
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.message();
      if (c.value == Err) {
        EXPECT_TRUE(r.valueError) << c.text << " gave " << static_cast<double>(r.value);
      } else {
        EXPECT_FALSE(r.valueError) << c.text;
        EXPECT_NEAR(static_cast<double>(r.value), static_cast<double>(c.value),
                    1e-9 * std::fmax(1.0, std::fabs(static_cast<double>(c.value))))
            << c.text;
      }
    }
  }

  CellTable cells;
  TextBuffer text;
  FormulaParser parser;
};

TEST_F(FunctionLibraryTest, ComparisonsAndTheLeadingEquals) {
  const Case cases[] = {
      {"1<2", 1}, {"2<1", 0}, {"1=1", 1}, {"1<>1", 0}, {"2>=2", 1}, {"2<=1", 0}, {"3>2", 1},
      {"1+1=2", 1},          // looser than + and -
      {"0.1+0.2=0.3", 1},    // equal within a part in 2^48
      {"(1<2)+(2<3)", 2},    {"1<2<3", 1}, {"A1=1", 1}, {"A3=0", 1},  // an empty cell is 0
      {"A4=0", Err},         // a label is no number
      {"=1+2", 3},           {"=A1*10", 10},
  };
  Check(cases, std::size(cases));
  EXPECT_EQ(text.View(), "A1*10");  // the '=' is gone from the text, as a leading '+' is
  EXPECT_TRUE(Run("=A1").extended);
  EXPECT_FALSE(Run("+A1").extended);
}

TEST_F(FunctionLibraryTest, Aggregates) {
  const Case cases[] = {
      {"@SUM(A1..A5)", 7},         // the empty position and the label are skipped
      {"A1..A5", Err},             // a block alone keeps its sum: a label in it is an error
      {"@SUM(A1..A3)", 3},         {"@SUM(1,2,A1..A2,B2)", 11},
      {"@SUM(A4)", 0},             // a reference is a block of one cell
      {"@SUM(A1..B1)", Err},       // an error cell
      {"@SUM(1/0,1)", Err},        {"@AVG(A1..A5)", 7.0L / 3},
      {"@AVERAGE(A1..A5)", 7.0L / 3},
      {"@AVG(A3..A4)", Err},       // nothing to average
      {"@MIN(A1..A5)", 1},         {"@MAX(A1..A5,-3)", 4},  {"@MIN(A3..A4)", 0},
      {"@COUNT(A1..A5)", 3},       {"@COUNTA(A1..A5)", 4},  {"@COUNT(A3)", 0},
      {"@PRODUCT(A1..A5)", 8},     {"@PRODUCT(A3..A3)", 0}, {"@VAR(1,2,3,4)", 5.0L / 3},
      {"@STDEV(1,2,3,4)", std::sqrt(5.0L / 3)},
      {"@STDEV(5)", Err},          {"@MEDIAN(3,1,2)", 2},   {"@MEDIAN(A1..A5)", 2},
      {"@MEDIAN(4,1,3,2)", 2.5},   {"@SUM(D1..CRXO65535)", 11100},  // a huge block
      {"@COUNT(C1..CRXO65535)", 12},  {"@SUM(A1..CRXO65535)", Err},  // B1 is in it
      {"@ABS(A1..A2)", 3},         // inside the ten functions a block is its sum
  };
  Check(cases, std::size(cases));
}

TEST_F(FunctionLibraryTest, Conditions) {
  const Case cases[] = {
      {"@IF(1,2,3)", 2},           {"@IF(0,2,3)", 3},       {"@IF(0,2)", 0},
      {"@IF(1,2,1/0)", 2},         // the branch not taken may be an error
      {"@IF(0,1/0,3)", 3},         {"@IF(1/0,1,2)", Err},   {"@IF(A1>0,@SUM(A1..A2),0)", 3},
      {"@AND(1,1)", 1},            {"@AND(1,0)", 0},        {"@OR(0,0)", 0},
      {"@OR(0,A1)", 1},            {"@AND(A3..A4)", Err},   // no values
      {"@NOT(0)", 1},              {"@NOT(3)", 0},          {"@ISERR(1/0)", 1},
      {"@ISERR(B1)", 1},           {"@ISERR(A1)", 0},       {"@IFERR(1/0,7)", 7},
      {"@IFERR(2,7)", 2},          {"@TRUE", 1},            {"@FALSE()", 0},
      {"@TRUE+@TRUE", 2},          {"1/0+@ISERR(1/0)", Err},
  };
  Check(cases, std::size(cases));
}

TEST_F(FunctionLibraryTest, Lookups) {
  const Case cases[] = {
      {"@VLOOKUP(25,D1..F4,2)", 200},    // approximate: the last key not above 25
      {"@VLOOKUP(40,D1..F4,3)", 4000},   {"@VLOOKUP(99,D1..F4,2)", 400},
      {"@VLOOKUP(5,D1..F4,2)", Err},     // below the first key
      {"@VLOOKUP(25,D1..F4,2,0)", Err},  // exact: not there
      {"@VLOOKUP(30,D1..F4,3,0)", 3000}, {"@VLOOKUP(30,D1..F4,4)", Err},
      {"@VLOOKUP(30,D1..F4,0)", Err},    {"@VLOOKUP(30,7,1)", Err},
      {"@HLOOKUP(200,D2..F3,2)", 300},   {"@HLOOKUP(100,D1..F4,4,0)", 400},
      {"@INDEX(D1..F4,2,3)", 2000},      {"@INDEX(D1..F4,3)", 30},
      {"@INDEX(D1..F1,3)", 1000},        {"@INDEX(D1..F4,5,1)", Err},
      {"@INDEX(A1..A5,3)", 0},           // an empty position gives 0
      {"@INDEX(A1..A5,4)", Err},         // a label gives no number
      {"@MATCH(30,D1..D4,0)", 3},        {"@MATCH(35,D1..D4)", 3},
      {"@MATCH(5,D1..D4)", Err},         {"@MATCH(300,D1..F4,0)", Err},  // not one line
      {"@MATCH(2000,D2..F2,0)", 3},      {"@CHOOSE(2,10,20,30)", 20},
      {"@CHOOSE(3.9,10,20,30)", 30},     {"@CHOOSE(4,10,20,30)", Err},
      {"@CHOOSE(0,10,20)", Err},
  };
  Check(cases, std::size(cases));
}

TEST_F(FunctionLibraryTest, Arithmetic) {
  const Case cases[] = {
      {"@INT(-2.5)", -3},          {"@INT(2.5)", 2},             {"@MOD(7,3)", 1},
      {"@MOD(-7,3)", 2},           {"@MOD(7,-3)", -2},           {"@MOD(1,0)", Err},
      {"@POWER(2,10)", 1024},      {"@POWER(-8,1/3)", Err},      {"@POWER(-2,3)", -8},
      {"@POWER(0,-1)", Err},       {"@PI", 3.14159265358979323846L},
      {"@PI()*2", 6.28318530717958647692L},
      {"@LOG(100)", 2},            {"@LOG(8,2)", 3},             {"@LOG(0)", Err},
      {"@LOG(8,1)", Err},          {"@LOG10(1000)", 3},          {"@ASIN(1)", 1.57079632679489661923L},
      {"@ASIN(2)", Err},           {"@ACOS(1)", 0},              {"@TAN(0)", 0},
      {"@ATAN2(1,1)", 0.785398163397448309616L},                 {"@ATAN2(0,0)", Err},
      {"@ATAN2(-1,0)", 3.14159265358979323846L},
      {"@ROUND(2.5)", 2},          // one argument: a half to even, as ever
      {"@ROUND(2.5,0)", 3},        // two: a half away from zero
      {"@ROUND(-2.5,0)", -3},      {"@ROUND(2.675,2)", 2.68},     {"@ROUND(1234,-2)", 1200},
      {"@ROUNDUP(1.21,1)", 1.3},   {"@ROUNDUP(-1.21,1)", -1.3},  {"@ROUNDUP(2)", 2},
      {"@ROUNDDOWN(1.29,1)", 1.2}, {"@ROUNDDOWN(-1.29)", -1},    {"@SIGN(-3)", -1},
      {"@SIGN(0)", 0},             {"@SIGN(A1)", 1},             {"@RAND>=0", 1},
      {"@RAND<1", 1},
  };
  Check(cases, std::size(cases));
}

TEST_F(FunctionLibraryTest, Finance) {
  const Case cases[] = {
      {"@PMT(0.1,2,100)", -57.6190476190476190L},
      {"@PMT(0,4,100)", -25},
      {"@PMT(0.1,2,100,0,1)", -52.3809523809523810L},
      {"@PV(0.1,2,-57.6190476190476190)", 100},
      {"@FV(0.1,2,-10)", 21},
      {"@FV(0,2,-10,-5)", 25},
      {"@NPER(0.1,-57.6190476190476190,100)", 2},
      {"@NPER(0,-25,100)", 4},
      {"@RATE(2,-57.6190476190476190,100)", 0.1},
      {"@NPV(0.1,110,121)", 200},
      {"@NPV(0.1,A1..A5)", 1 / 1.1L + 2 / (1.1L * 1.1L) + 4 / (1.1L * 1.1L * 1.1L)},
      {"@IRR(D1..D4)", Err},       // all positive: no rate
      {"@PMT(0.1,0,100)", Err},
  };
  Check(cases, std::size(cases));
  // A cash flow with one change of sign.
  Value({8, 1}, -100);
  Value({8, 2}, 60);
  Value({8, 3}, 60);
  const ParseResult irr = Run("@IRR(H1..H3)");
  ASSERT_TRUE(irr.ok());
  EXPECT_NEAR(static_cast<double>(irr.value), 0.130662386291808, 1e-12);
}

TEST_F(FunctionLibraryTest, DatesAcrossLeapYearsAndTheEpoch) {
  const Case cases[] = {
      {"@DATE(1899,12,30)", 0},    {"@DATE(1899,12,31)", 1},     {"@DATE(1900,1,1)", 2},
      {"@DATE(1900,3,1)", 61},     // 1900 is no leap year
      {"@DATE(2000,2,29)", 36585}, {"@DATE(2000,3,1)", 36586},   // 2000 is one
      {"@DATE(2024,2,29)", 45351}, {"@DATE(2023,2,29)", 44986},  // carries to 1 March
      {"@DATE(2026,12,25)", 46381},
      {"@DATE(2026,13,1)", 46388}, {"@DATE(2026,1,0)", 46022},   {"@DATE(99,1,1)", 36161},
      {"@DATE(29,1,1)", 47119},    {"@DATE(10000,1,1)", Err},    {"@DATE(1800,1,1)", -36522},
      {"@YEAR(0)", 1899},          {"@MONTH(0)", 12},            {"@DAY(0)", 30},
      {"@YEAR(61)", 1900},         {"@MONTH(60)", 2},            {"@DAY(60)", 28},
      {"@DAY(36585)", 29},         {"@WEEKDAY(0)", 7},           {"@WEEKDAY(46381)", 6},
      {"@WEEKDAY(46381,2)", 5},    {"@WEEKDAY(46381,3)", 4},     {"@WEEKDAY(1,4)", Err},
      {"@TIME(12,0,0)", 0.5},      {"@TIME(6,30,0)", 0.2708333333333333L},
      {"@TIME(25,0,0)", 1.0L / 24}, {"@TIME(-1,0,0)", Err},
      {"@HOUR(0.75)", 18},         {"@MINUTE(@TIME(1,2,3))", 2}, {"@SECOND(@TIME(1,2,3))", 3},
      {"@HOUR(46381.9999999)", 0}, {"@DAYS(46381,46022)", 359},  {"@DAYS(1.9,1.1)", 0},
      {"@EDATE(@DATE(2024,1,31),1)", 45351},                     // clipped to 29 February
      {"@EDATE(@DATE(2024,3,31),-13)", 44985},
      {"@TODAY>46000", 1},         {"@NOW>=@TODAY", 1},
  };
  Check(cases, std::size(cases));
}

// An extended form lists every cell and block it reads, and says so when it is volatile.
TEST_F(FunctionLibraryTest, ExtendedFormsListTheirReads) {
  const auto reads = [&](const char* entry, std::string& listed) {
    TextBuffer formula;
    EXPECT_TRUE(formula.Assign(entry));
    FormulaCompiler compiler(cells);
    parser.Init(cells, formula, MaxColumns, MaxRows);
    EXPECT_TRUE(parser.ParseCompiling(compiler).ok());
    const SmallBlock form = compiler.Finish();
    EXPECT_TRUE(compiled::IsExtendedForm(form));
    listed.clear();
    return compiled::ListExtendedReads(
        form,
        [&](CellPos p) {
          listed += "c" + std::to_string(p.col) + "," + std::to_string(p.row) + " ";
          return true;
        },
        [&](CellPos a, CellPos b) {
          listed += "b" + std::to_string(a.col) + "," + std::to_string(a.row) + ":" +
                    std::to_string(b.col) + "," + std::to_string(b.row) + " ";
          return true;
        });
  };
  std::string listed;
  EXPECT_EQ(reads("@IF(A1>2,@SUM(B1..C3),@VLOOKUP(D1,E1..F9,2))", listed),
            compiled::ExtendedReads::Listed);
  EXPECT_EQ(listed, "c1,1 b2,1:3,3 c4,1 b5,1:6,9 ");
  EXPECT_EQ(reads("@RAND*A2", listed), compiled::ExtendedReads::Volatile);
  EXPECT_EQ(listed, "c1,2 ");
}

TEST_F(FunctionLibraryTest, SyntaxOfCalls) {
  struct Bad {
    const char* text;
    SyntaxError error;
    uint16_t position;
  };
  const Bad cases[] = {
      {"@IF(1)", SyntaxError::ArgumentCount, 6},      // at the ')'
      {"@IF(1,2,3,4)", SyntaxError::ArgumentCount, 10},  // at the ',' one too many
      {"@NOT(1,2)", SyntaxError::ArgumentCount, 7},
      {"@SUM()", SyntaxError::ExpectedExpression, 6},
      {"@SUM 1", SyntaxError::ExpectedOpenParen, 7},
      {"@SUM(1,", SyntaxError::ExpectedExpression, 8},
      {"@SUM(1 2)", SyntaxError::ExpectedOperatorOrCloseParen, 9},
      {"1,2", SyntaxError::ExpectedOperator, 2},
      {"1<", SyntaxError::ExpectedExpression, 3},
      {"SUM(1)", SyntaxError::ExpectedExpression, 1},  // a name without '@' is no function
      {"@ROUNDX1", SyntaxError::ExpectedOpenParen, 9},  // @ROUND, then the cell X1
  };
  for (const Bad& c : cases) {
    const ParseResult r = Run(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
  }
  // Function names in any case; the longest known name first.
  EXPECT_EQ(Run("@roundup(1.1)").value, 2);
  EXPECT_EQ(Run("@Sum(A1..A2)").value, 3);
  EXPECT_EQ(Run("@countA(A1..A5)").value, 4);
  EXPECT_EQ(Run("@LOG10(100)").value, 2);
  // The volatile functions say so.
  EXPECT_TRUE(Run("@RAND*2").isVolatile);
  EXPECT_TRUE(Run("@IF(1,@NOW,0)").isVolatile);
  EXPECT_FALSE(Run("@SUM(1)").isVolatile);
  EXPECT_TRUE(FormulaIsVolatile("A1+@today", MaxColumns, MaxRows));
  EXPECT_FALSE(FormulaIsVolatile("A1+@TRUNC(2)", MaxColumns, MaxRows));
}

}  // namespace
}  // namespace quorex
