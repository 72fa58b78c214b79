#include "formula/reference_shift.h"

#include <gtest/gtest.h>

#include <string>

#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "base/memory.h"
#include "formula/formula_parser.h"

namespace quorex {
namespace {

enum class Direction { Columns, Rows };

struct ShiftCase {
  Direction direction;
  const char* before;
  int32_t delta;
  const char* after;
};

std::string Shifted(Direction direction, std::string_view formula, int32_t delta,
                    uint16_t maxColumn = MaxColumns, uint16_t maxRow = MaxRows) {
  TextBuffer text;
  EXPECT_TRUE(text.Assign(formula));
  const bool ok = direction == Direction::Columns ? ShiftColumns(text, delta, maxColumn, maxRow)
                                                  : ShiftRows(text, delta, maxColumn, maxRow);
  EXPECT_TRUE(ok) << formula;
  return std::string(text.View());
}

TEST(ReferenceShiftTest, ShiftsEveryReference) {
  constexpr Direction C = Direction::Columns, R = Direction::Rows;
  const ShiftCase cases[] = {
      {C, "A1+Z1", 1, "B1+AA1"},  // the text grows
      {C, "AA5", -1, "Z5"},       // and shrinks
      {C, "a1*b2", 0, "A1*B2"},   // letters come out in upper case
      {C, "a1*b2", 2, "C1*D2"},
      {C, "ZZ1+ZZZ1", 1, "AAA1+AAAA1"},
      {C, "CRXN1", 1, "CRXO1"},
      {R, "A9*2", 1, "A10*2"},
      {R, "B10..B12", -1, "B9..B11"},
      {R, "A09", 1, "A10"},
      {R, "a5", 2, "a7"},  // letters stay as they were
      {R, "A10", -1, "A9"},
      {C, "A1:B2", 1, "B1:C2"},  // ':' like ".."
      {R, "A1:B2", 3, "A4:B5"},
      {C, "@SQRT(A1^2+B1^2)", 1, "@SQRT(B1^2+C1^2)"},
      {C, "@SQR(A1)+@ROUND(A2)", 1, "@SQR(B1)+@ROUND(B2)"},
      {C, "1+2*3", 5, "1+2*3"},  // no references
      {R, "'label", 5, "'label"},
      // A number's exponent is part of the number.
      {C, "1E5+A1", 1, "1E5+B1"},
      {C, "2.5e3*A1", 1, "2.5e3*B1"},
      {R, "1E5+A1", 1, "1E5+A2"},
      {C, ".5E2+E2", 1, ".5E2+F2"},
      {C, "1.E1+E1", 1, "1.E1+F1"},
      {C, "1E+5+E5", 1, "1E+5+F5"},
      {C, "3E12345", 1, "3E12345"},  // the fifth digit is a number of its own
      {C, "A1..E5", 1, "B1..F5"},    // after a cell the letters are a reference
      {C, "5..E5", 1, "5..E5"},      // one (unreadable) number, as the scanner reads it
      {R, "A1E5", 1, "A2E6"},        // not a number: both names are read
  };
  for (const ShiftCase& c : cases) {
    EXPECT_EQ(Shifted(c.direction, c.before, c.delta), c.after)
        << c.before << (c.direction == Direction::Columns ? " columns " : " rows ") << c.delta;
  }
}

TEST(ReferenceShiftTest, ReferencesOffTheSheetCannotBeRead) {
  constexpr Direction C = Direction::Columns, R = Direction::Rows;
  const ShiftCase cases[] = {
      {C, "A1*2+B1", -1, "?OFF?*2+A1"}, {R, "A1+A2", -1, "?OFF?+A1"},   {C, "CRXO7", 1, "?OFF?"},
      {R, "B65535", 1, "?OFF?"},        {C, "A1..C1", -2, "?OFF?..A1"},
  };
  for (const ShiftCase& c : cases) {
    EXPECT_EQ(Shifted(c.direction, c.before, c.delta), c.after) << c.before;
  }
  // Within a smaller sheet its own limits count.
  EXPECT_EQ(Shifted(C, "CV1", 1, 100, 100), "?OFF?");
  EXPECT_EQ(Shifted(R, "A100", 1, 100, 100), "?OFF?");
  // The mark stays what it is through later shifts.
  EXPECT_EQ(Shifted(C, "?OFF?+A1", 1), "?OFF?+B1");
}

TEST(ReferenceShiftTest, OffSheetFormulaIsASyntaxErrorNotAnotherCell) {
  TextBuffer text;
  ASSERT_TRUE(text.Assign("A1+1"));
  ASSERT_TRUE(ShiftColumns(text, -1, MaxColumns, MaxRows));
  CellTable cells;
  FormulaParser parser;
  parser.reportError = nullptr;
  parser.Init(cells, text, MaxColumns, MaxRows);
  EXPECT_FALSE(parser.Parse());
  EXPECT_EQ(parser.errorNumber, 3);
}

TEST(ReferenceShiftTest, ShiftedFormulaParsesToTheMovedCells) {
  CellTable cells;
  Owned<Cell> b2(New<ValueCell>(CellPos{2, 2}, false, 5.0L));
  ASSERT_TRUE(cells.AddCell(b2));
  TextBuffer text;
  ASSERT_TRUE(text.Assign("A1*2"));
  ASSERT_TRUE(ShiftColumns(text, 1, MaxColumns, MaxRows));
  ASSERT_TRUE(ShiftRows(text, 1, MaxColumns, MaxRows));
  EXPECT_EQ(text.View(), "B2*2");
  FormulaParser parser;
  parser.Init(cells, text, MaxColumns, MaxRows);
  ASSERT_TRUE(parser.Parse());
  EXPECT_EQ(parser.value, 10);
}

TEST(ReferenceShiftTest, WorksOnTheFormulaCellText) {
  TextBuffer source;
  ASSERT_TRUE(source.Assign("A9+B9"));
  Owned<FormulaCell> cell = FormulaCell::Make({3, 3}, false, 0, source);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(ShiftRows(*cell, 1, MaxColumns, MaxRows));
  EXPECT_TRUE(ShiftColumns(*cell, 1, MaxColumns, MaxRows));
  EXPECT_EQ(cell->FormulaText().View(), "B10+C10");
}

TEST(ReferenceShiftTest, RunningOutOfMemoryStopsWhereTheTextMustGrow) {
  // 15 characters in a capacity of 16: the first Z1 -> AA1 still fits, the second needs a
  // larger block, which cannot be had.
  TextBuffer text;
  ASSERT_TRUE(text.Assign("Z1+Z1*100000000"));
  ASSERT_EQ(text.Capacity(), 16);
  AllocFailureScope scope;
  scope.FailAll();
  EXPECT_FALSE(ShiftColumns(text, 1, MaxColumns, MaxRows));
  EXPECT_EQ(text.View(), "AA1+Z1*100000000");
}

}  // namespace
}  // namespace quorex
