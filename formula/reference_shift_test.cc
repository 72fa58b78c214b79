#include "formula/reference_shift.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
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
  parser.Init(cells, text, MaxColumns, MaxRows);
  EXPECT_EQ(parser.Parse().error, SyntaxError::ExpectedExpression);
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
  const ParseResult result = parser.Parse();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 10);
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

// The text ShiftLineReferences makes for a change of one column or row of a full-size sheet.
std::string LineShifted(std::string_view formula, LineAxis axis, LineChange change, uint16_t line) {
  TextBuffer text;
  EXPECT_TRUE(text.Assign(formula));
  TextBuffer shifted;
  const LineShift shift{axis, change, line, axis == LineAxis::Column ? MaxColumns : MaxRows};
  switch (ShiftLineReferences(text, shift, MaxColumns, MaxRows, shifted)) {
    case LineShiftResult::Unchanged:
      EXPECT_EQ(shifted.Length(), 0) << formula;
      return std::string(text.View());
    case LineShiftResult::Shifted:
      EXPECT_NE(shifted.View(), text.View()) << formula;
      return std::string(shifted.View());
    case LineShiftResult::NoMemory:
      break;
  }
  ADD_FAILURE() << formula;
  return {};
}

struct LineCase {
  LineAxis axis;
  LineChange change;
  uint16_t line;
  const char* before;
  const char* after;
};

template <std::size_t N>
void ExpectLineShifts(const LineCase (&cases)[N]) {
  for (const LineCase& c : cases) {
    EXPECT_EQ(LineShifted(c.before, c.axis, c.change, c.line), c.after) << c.before;
  }
}

TEST(LineReferenceShiftTest, ReferencesKeepNamingTheSameCells) {
  constexpr LineAxis C = LineAxis::Column, R = LineAxis::Row;
  constexpr LineChange Ins = LineChange::Insert, Del = LineChange::Delete;
  const LineCase cases[] = {
      // Insert before B: references from B on move, A stays.
      {C, Ins, 2, "A1+1", "A1+1"},
      {C, Ins, 2, "A1+B1+C1", "A1+C1+D1"},
      {C, Ins, 2, "b7*z1", "C7*AA1"},  // rewritten letters in upper case
      {C, Ins, 2, "a7*b1", "a7*C1"},   // the unmoved one exactly as written
      {R, Ins, 5, "A4+A5+A10", "A4+A6+A11"},
      {R, Ins, 1, "B9*2", "B10*2"},
      {R, Ins, 10, "A09+A10", "A09+A11"},
      // Delete C: after it one back, into it off the sheet.
      {C, Del, 3, "A3+B3", "A3+B3"},
      {C, Del, 3, "C3", "?OFF?"},
      {C, Del, 3, "D3*2", "C3*2"},
      {C, Del, 3, "C3+D3", "?OFF?+C3"},
      {R, Del, 3, "A3+A4", "?OFF?+A3"},
      // The last line pushed off by an insert.
      {C, Ins, 2, "CRXO1", "?OFF?"},
      {R, Ins, 2, "A65535+1", "?OFF?+1"},
      // A number's exponent is no reference.
      {C, Ins, 1, "1E5+E5", "1E5+F5"},
      {R, Del, 2, "2.5e3*A3", "2.5e3*A2"},
      // Formulas without references, and the mark itself.
      {C, Ins, 1, "1+2*3", "1+2*3"},
      {C, Ins, 1, "?OFF?+A1", "?OFF?+B1"},
  };
  ExpectLineShifts(cases);
}

TEST(LineReferenceShiftTest, BlocksMoveCornerByCorner) {
  constexpr LineAxis C = LineAxis::Column, R = LineAxis::Row;
  constexpr LineChange Ins = LineChange::Insert, Del = LineChange::Delete;
  const LineCase cases[] = {
      // Deleting column B.
      {C, Del, 2, "A1..B5", "A1..A5"},
      {C, Del, 2, "B1..C5", "B1..B5"},
      {C, Del, 2, "A1..C5", "A1..B5"},
      {C, Del, 2, "B1..B5", "?OFF?"},  // wholly in the deleted column
      {C, Del, 2, "1+B1 .. B5*2", "1+?OFF?*2"},
      {C, Del, 2, "C1:D5", "B1:C5"},
      {R, Del, 3, "A1..A3", "A1..A2"},
      {R, Del, 3, "A3..A5", "A3..A4"},
      {R, Del, 3, "A1..A9", "A1..A8"},
      {R, Del, 3, "B3..D3", "?OFF?"},
      // Inserting: a block spanning the point grows, one after it moves, one before stays.
      {C, Ins, 2, "A1..C1", "A1..D1"},
      {C, Ins, 2, "B1..C1", "C1..D1"},
      {C, Ins, 3, "A1..B1", "A1..B1"},
      {C, Ins, 2, "A1..B1", "A1..C1"},  // ending at the insertion point: it grows too
      {R, Ins, 5, "A1..A4", "A1..A4"},
      {R, Ins, 5, "A5..A9", "A6..A10"},
      // The far corner clipped at the last row: whole-column sums keep working.
      {R, Ins, 2, "A1..A65535", "A1..A65535"},
      {R, Ins, 2, "A3..A65535", "A4..A65535"},
      {R, Ins, 2, "A65535..A65535", "?OFF?"},
      // Corners written in reverse order move as the smaller and the larger one.
      {C, Ins, 2, "A5..C1", "A5..D1"},
      {R, Del, 3, "C1..A5", "C1..A4"},
      // A second block after a first.
      {C, Del, 2, "A1..B2+C1..D2", "A1..A2+B1..C2"},
  };
  ExpectLineShifts(cases);
}

TEST(LineReferenceShiftTest, ShiftedBlockSumsTheSameCells) {
  // A1..C1 over 1, 2, 3; column B deleted: the sum reads 1 and 3 from A1..B1.
  CellTable cells;
  for (uint16_t col = 1; col <= 2; ++col) {
    Owned<Cell> cell(New<ValueCell>(CellPos{col, 1}, false, col == 1 ? 1.0L : 3.0L));
    ASSERT_TRUE(cells.AddCell(cell));
  }
  TextBuffer text;
  ASSERT_TRUE(text.Assign("A1..C1"));
  TextBuffer shifted;
  ASSERT_EQ(
      ShiftLineReferences(text, LineShift{LineAxis::Column, LineChange::Delete, 2, MaxColumns},
                          MaxColumns, MaxRows, shifted),
      LineShiftResult::Shifted);
  FormulaParser parser;
  parser.Init(cells, shifted, MaxColumns, MaxRows);
  const ParseResult result = parser.Parse();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 4);
  EXPECT_EQ(text.View(), "A1..C1");  // the old text untouched
}

TEST(LineReferenceShiftTest, NoMemoryLeavesTheOldTextAlone) {
  TextBuffer text;
  ASSERT_TRUE(text.Assign("Z1+Z1*100000000"));
  const LineShift shift{LineAxis::Column, LineChange::Insert, 1, MaxColumns};
  for (std::size_t n = 1;; ++n) {
    TextBuffer shifted;
    AllocFailureScope scope;
    scope.FailRequest(n);
    const LineShiftResult result = ShiftLineReferences(text, shift, MaxColumns, MaxRows, shifted);
    EXPECT_EQ(text.View(), "Z1+Z1*100000000");
    if (scope.failures() == 0) {
      EXPECT_EQ(result, LineShiftResult::Shifted);
      EXPECT_EQ(shifted.View(), "AA1+AA1*100000000");
      break;
    }
    EXPECT_EQ(result, LineShiftResult::NoMemory) << n;
  }
}

}  // namespace
}  // namespace quorex

namespace quorex {
namespace {

// References in every argument of the extended language's functions move, clip and leave the
// sheet as in any other formula; the digits of a function name (@LOG10, @ATAN2) are no
// reference.
TEST(ReferenceShiftTest, ExtendedConstructsShift) {
  constexpr Direction C = Direction::Columns, R = Direction::Rows;
  const ShiftCase cases[] = {
      {C, "@SUM(A1..A5,B2,3)", 1, "@SUM(B1..B5,C2,3)"},
      {R, "@IF(A1>=B1,@AVG(C1:C9),D2)", 2, "@IF(A3>=B3,@AVG(C3:C11),D4)"},
      {C, "@LOG10(A1)+@ATAN2(B1,C1)", 1, "@LOG10(B1)+@ATAN2(C1,D1)"},
      {R, "@LOG10(A1)+@ATAN2(B1,C1)", 1, "@LOG10(A2)+@ATAN2(B2,C2)"},
      {C, "@VLOOKUP(A1,D1..E100,2,0)", -1, "@VLOOKUP(?OFF?,C1..D100,2,0)"},
      {R, "@vlookup(a2,d1..e100,2)", -1, "@vlookup(a1,?OFF?..e99,2)"},
  };
  for (const ShiftCase& c : cases) {
    EXPECT_EQ(Shifted(c.direction, c.before, c.delta), c.after) << c.before;
  }
  EXPECT_EQ(LineShifted("@SUM(A1..C1,@MAX(D1,B2))", LineAxis::Column, LineChange::Delete, 2),
            "@SUM(A1..B1,@MAX(C1,?OFF?))");
  EXPECT_EQ(LineShifted("@IF(A3<>0,A1..A5,@LOG10(A4))", LineAxis::Row, LineChange::Insert, 3),
            "@IF(A4<>0,A1..A6,@LOG10(A5))");
  EXPECT_EQ(LineShifted("@COUNT(B3..B3)+@ATAN2(A1,B3)", LineAxis::Row, LineChange::Delete, 3),
            "@COUNT(?OFF?)+@ATAN2(A1,?OFF?)");
}

}  // namespace
}  // namespace quorex
