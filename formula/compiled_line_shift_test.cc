#include "formula/compiled_line_shift.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "formula/compiled_formula.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"
#include "formula/reference_shift.h"

namespace quorex {
namespace {

class CompiledLineShiftTest : public ::testing::Test {
 protected:
  CompiledLineShiftTest() {
    for (uint16_t col = 1; col <= 6; ++col) {
      for (uint16_t row = 1; row <= 6; ++row) {
        Owned<Cell> cell = MakeOwned<ValueCell>(CellPos{col, row}, false, col * 10 + row);
        EXPECT_TRUE(cells.AddCell(cell));
      }
    }
  }
  // The form the parser makes of a text against the table; empty after a syntax error.
  SmallBlock Compile(std::string_view source) {
    TextBuffer text;
    EXPECT_TRUE(text.Assign(source));
    FormulaCompiler compiler(cells);
    parser.Init(cells, text, MaxColumns, MaxRows);
    if (!parser.ParseCompiling(compiler).ok()) return SmallBlock();
    return compiler.Finish();
  }
  static std::string Bytes(const SmallBlock& form) {
    return form ? std::string(reinterpret_cast<const char*>(form.data()), form.size()) : "";
  }

  CellTable cells;
  FormulaParser parser;
};

// The shifted form is the form of the shifted text, once both are resolved in one table.
TEST_F(CompiledLineShiftTest, TheShiftedFormIsTheFormOfTheShiftedText) {
  const char* const texts[] = {"A1*2+B3",         "A1..C3",   "A2:F2+1", "@SQRT(B2)^2-D4/E5",
                               "(A1+B2)*(C3-D4)", "B1..B6*2", "1+2",     "-B2"};
  const LineShift shifts[] = {
      {LineAxis::Column, LineChange::Insert, 2, MaxColumns},
      {LineAxis::Column, LineChange::Delete, 5, MaxColumns},
      {LineAxis::Row, LineChange::Insert, 1, MaxRows},
      {LineAxis::Row, LineChange::Delete, 2, MaxRows},
  };
  for (const LineShift& shift : shifts) {
    for (const char* source : texts) {
      TextBuffer text;
      ASSERT_TRUE(text.Assign(source));
      TextBuffer moved;
      const LineShiftResult result = ShiftLineReferences(text, shift, MaxColumns, MaxRows, moved);
      ASSERT_NE(result, LineShiftResult::NoMemory);
      const std::string after(result == LineShiftResult::Shifted ? moved.View() : text.View());
      SmallBlock expected = Compile(after);
      SmallBlock shifted = ShiftCompiled(Compile(source), shift);
      if (!expected) {  // the text now reads into a deleted line and does not parse
        EXPECT_FALSE(shifted) << source << " -> " << after;
        continue;
      }
      ASSERT_TRUE(shifted) << source;
      ResolveCompiled(shifted, cells);
      ResolveCompiled(expected, cells);
      EXPECT_EQ(Bytes(shifted), Bytes(expected)) << source << " -> " << after;
    }
  }
}

TEST_F(CompiledLineShiftTest, NothingToShift) {
  EXPECT_FALSE(ShiftCompiled(SmallBlock(), {LineAxis::Row, LineChange::Insert, 1, MaxRows}));
  // Wholly pushed off by an insert: the shifted text is the off-sheet mark, with no form.
  EXPECT_FALSE(ShiftCompiled(Compile("A65535+1"), {LineAxis::Row, LineChange::Insert, 3, MaxRows}));
}

}  // namespace
}  // namespace quorex
