/*
 * Checks formula translation in both directions as exact text: tables of cases go through
 * FormulaFromWorkbook and FormulaToWorkbook, with an empty optional standing for a refusal. The
 * reading table covers xlsx, and ods input has single checks after it; the writing table expects
 * both syntaxes from one source formula. Last, two formulas go out and back in each syntax. No
 * sheet is built and nothing is computed.
 */
#include "io/formula_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorex {
namespace {

using Text = std::optional<std::string>;

TEST(FormulaTranslationTest, WorkbookFormulasReadWhereEveryPartHasACounterpart) {
  const struct {
    const char* xlsx;
    // Compared character for character, so the normalising counts too: `sum($A$1:b5)*2` loses its
    // '$' marks and gains upper case, giving `@SUM(A1..B5)*2`.
    Text ours;
  } cases[] = {
      {"SUM(A1:B5)", "@SUM(A1..B5)"},
      {"sum($A$1:b5)*2", "@SUM(A1..B5)*2"},
      {"A1+B2/3-C3*2", "A1+B2/3-C3*2"},
      {"IF(A1>=2,1.5E3,-A2)", "@IF(A1>=2,1.5E3,-A2)"},
      {"A1<>B1", "A1<>B1"},
      {"AVERAGE(A1:A3, 4)", "@AVERAGE(A1..A3,4)"},
      {"TRUE", "1"},
      {"PI()", "@PI()"},
      // Refused: the languages differ, or there is no counterpart.
      {"A1^2", std::nullopt},
      {"ROUND(A1,0)", std::nullopt},
      {"CONCATENATE(\"a\",\"b\")", std::nullopt},
      {"\"text\"", std::nullopt},
      {"Sheet2!A1", std::nullopt},
      {"A1%", std::nullopt},
      {"_xlfn.STDEV.S(A1:A3)", std::nullopt},
      {"XFD1048576", std::nullopt},
      {"myName*2", std::nullopt},
      {"SUM(A1:B5", "@SUM(A1..B5"},  // the parser refuses it later
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormulaFromWorkbook(c.xlsx, WorkbookSyntax::Xlsx), c.ours) << c.xlsx;
  }
  // The ';' outside the call passes as a comma; the bare word x causes the refusal, since ods
  // references must stand in brackets.
  EXPECT_EQ(FormulaFromWorkbook("of:=SUM([.A1:.B5]);x", WorkbookSyntax::Ods), std::nullopt);
  EXPECT_EQ(FormulaFromWorkbook("of:=SUM([.A1:.B5])*[.$C$2]", WorkbookSyntax::Ods),
            "@SUM(A1..B5)*C2");
  EXPECT_EQ(FormulaFromWorkbook("of:=IF([.A1]>1;2;3)", WorkbookSyntax::Ods), "@IF(A1>1,2,3)");
  EXPECT_EQ(FormulaFromWorkbook("of:=[$Sheet2.A1]", WorkbookSyntax::Ods), std::nullopt);
  // Refused before any token is read, because ods text must begin with "of:".
  EXPECT_EQ(FormulaFromWorkbook("SUM(A1:B2)", WorkbookSyntax::Ods), std::nullopt);
}

TEST(FormulaTranslationTest, OurFormulasWriteBack) {
  const struct {
    const char* ours;
    Text xlsx;
    Text ods;
  } cases[] = {
      {"@SUM(A1..B5)", "SUM(A1:B5)", "of:=SUM([.A1:.B5])"},
      {"A1..B5", "SUM(A1:B5)", "of:=SUM([.A1:.B5])"},
      {"+A1*2", "A1*2", "of:=[.A1]*2"},
      {"(a1..b2)*2+c3", "(SUM(A1:B2))*2+C3", "of:=(SUM([.A1:.B2]))*2+[.C3]"},
      {"@ABS(A1..A3)", "ABS(SUM(A1:A3))", "of:=ABS(SUM([.A1:.A3]))"},
      {"@SQR(A1)", "SUMSQ(A1)", "of:=SUMSQ([.A1])"},
      {"@AVG(A1..A3,2)", "AVERAGE(A1:A3,2)", "of:=AVERAGE([.A1:.A3];2)"},
      {"@IF(A1<>2,1,0)", "IF(A1<>2,1,0)", "of:=IF([.A1]<>2;1;0)"},
      {"@PI", "PI()", "of:=PI()"},
      {"A1^2", std::nullopt, std::nullopt},
      {"@ROUND(A1)", std::nullopt, std::nullopt},
      {"A1+", "A1+", "of:=[.A1]+"},  // the text as it stands; it does not parse here either
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormulaToWorkbook(c.ours, WorkbookSyntax::Xlsx), c.xlsx) << c.ours;
    EXPECT_EQ(FormulaToWorkbook(c.ours, WorkbookSyntax::Ods), c.ods) << c.ours;
  }
  // Read back, a written formula is the same formula.
  for (const char* ours : {"@SUM(A1..B5)*2", "@IF(A1>=2,3,4)/B7"}) {
    const Text xlsx = FormulaToWorkbook(ours, WorkbookSyntax::Xlsx);
    // Must be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(xlsx.has_value());
    // Holds only for text already in the form the reader produces: `@AVG(A1)` would return as
    // `@AVERAGE(A1)`, and `A1..B5` as `@SUM(A1..B5)`.
    EXPECT_EQ(FormulaFromWorkbook(*xlsx, WorkbookSyntax::Xlsx), ours);
    const Text ods = FormulaToWorkbook(ours, WorkbookSyntax::Ods);
    ASSERT_TRUE(ods.has_value());
    EXPECT_EQ(FormulaFromWorkbook(*ods, WorkbookSyntax::Ods), ours);
  }
}

}  // namespace
}  // namespace quorex
