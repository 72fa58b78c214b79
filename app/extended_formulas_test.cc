// Formulas of the extended language in the program: entered, recalculated through their
// compiled forms, and kept pointing at the same data by a column insertion and a block copy.
#include <gtest/gtest.h>

#include <string>

#include "app/test_one_sheet.h"
#include "cells/cell.h"
#include "console/keys.h"

namespace quorex {
namespace {

class ExtendedFormulasTest : public OneSheetTest {
 protected:
  std::string FormulaAt(uint16_t col, uint16_t row) const {
    const Cell* cell = At(col, row);
    if (!cell->IsFormula()) return "";
    return std::string(static_cast<const FormulaCell*>(cell)->FormulaText().View());
  }
};

TEST_F(ExtendedFormulasTest, RecalculatedInsertedAndCopied) {
  Put("A1", "1");
  Put("A2", "2");
  Put("A3", "'note");
  Put("B1", "=@IF(A1>0,@SUM(A1..A3)*10,1/0)");
  Put("B2", "@VLOOKUP(2,A1..B2,1,0)+@ISERR(A3)");
  EXPECT_EQ(FormulaAt(2, 1), "@IF(A1>0,@SUM(A1..A3)*10,1/0)");  // the '=' is gone
  EXPECT_EQ(At(2, 1)->Value(), 30);
  app.Keys({Key::F9});
  EXPECT_EQ(At(2, 1)->Value(), 30);
  EXPECT_EQ(At(2, 2)->Value(), 3);  // a reference to a label is an error value
  Put("A2", "5");
  app.Keys({Key::F9, Key::F9});  // the second pass runs the compiled forms
  EXPECT_EQ(At(2, 1)->Value(), 60);
  EXPECT_EQ(Shown(2, 1), "   60.0000");
  EXPECT_TRUE(At(2, 2)->HasError());  // 2 is no longer in the first column
  Put("A1", "-1");
  app.Keys({Key::F9});
  EXPECT_TRUE(At(2, 1)->HasError());  // the branch taken now divides by zero

  // A column inserted before A: the references follow the data.
  Put("A1", "1");
  app.Push({Key::F10, 'C', 'I'});
  app.PushText("A\r");
  app.RunLoop();
  EXPECT_EQ(FormulaAt(3, 1), "@IF(B1>0,@SUM(B1..B3)*10,1/0)");
  app.Keys({Key::F9});
  EXPECT_EQ(At(3, 1)->Value(), 60);
  Put("B2", "7");
  app.Keys({Key::F9});
  EXPECT_EQ(At(3, 1)->Value(), 80);

  // A block copy one column right moves every reference of every argument.
  app.Push({Key::F5});
  app.PushText("C1\r");
  app.Push({Key::Ins});
  app.RunLoop();
  app.Push({Key::F10, 'B', 'C'});
  app.PushText("D1\r");
  app.Push({'N', 'N'});
  app.RunLoop();
  EXPECT_EQ(FormulaAt(4, 1), "@IF(C1>0,@SUM(C1..C3)*10,1/0)");
}

}  // namespace
}  // namespace quorex
