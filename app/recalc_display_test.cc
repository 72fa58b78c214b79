// The window's side of a recalculation: what a pass asked to show its results draws (from the
// texts and over compiled forms), and its progress on the message line. The model's results
// are sheet/recalc_test.cc's and sheet/compiled_recalc_test.cc's.
#include <gtest/gtest.h>

#include <string>

#include "app/sheet_window.h"
#include "app/test_sheet_window.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/message_line.h"

namespace quorex {
namespace {

class RecalcDisplayTest : public WindowFixture {};

TEST_F(RecalcDisplayTest, DisplayRedrawsRecomputedCellsToTheRightEdge) {
  const AvailableMemoryPin pin(987654321);
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("B2", "+A1"));
  ASSERT_TRUE(Enter("A3", "'unchanged"));
  ASSERT_TRUE(Enter("A1", "7"));
  sheet.DrawGrid();
  MarkGrid();
  console.terminal().Advance(ProgressDelayMs);  // long enough for the progress to show
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(WrittenCells(), "B2 C2 D2 E2 F2 G2");
  EXPECT_EQ(Shown("B2"), "    7.0000");
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 28),
            "Recalculating cell values...");
  EXPECT_EQ(console.RowText(24), std::string(80, ' '));
  EXPECT_EQ(console.RowText(1).substr(74), RightText(MemoryText(987654321), 6));
}

TEST_F(RecalcDisplayTest, WithoutDisplayNothingIsDrawn) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("B2", "+A1"));
  MarkGrid();
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(WrittenCells(), "");
  EXPECT_EQ(console.CharAt(80, 1), ' ');
}

TEST_F(RecalcDisplayTest, CellOutsideTheWindowIsDrawnOnlyWhereItsResultRunsIn) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("B1", "+A1"));       // left of the window
  ASSERT_TRUE(Enter("B2", "+A1*1E15"));  // left of the window, runs over C2 and D2
  ASSERT_TRUE(Enter("C30", "+A1"));      // below the window
  sheet.SetLeftColumn(3);
  sheet.DrawGrid();
  MarkGrid();
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(WrittenCells(), "C2 D2 E2 F2 G2 H2 I2");
  EXPECT_EQ(Shown("C2"), "000000.000");
}

TEST_F(RecalcDisplayTest, EmptySheetShowsAndClearsTheProgressMessage) {
  console.terminal().Advance(ProgressDelayMs);  // long enough for the progress to show
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 28),
            "Recalculating cell values...");
  EXPECT_EQ(console.RowText(24), std::string(80, ' '));
  EXPECT_EQ(sheet.lastUsed, (CellPos{1, 1}));
}

std::string Name(int col, int row) {
  return ColumnLetters(static_cast<uint16_t>(col)) + RowText(static_cast<uint16_t>(row));
}

// Cells stored as a load files them (not evaluated), for the passes over compiled forms.
class CompiledDisplayTest : public WindowFixture {
 protected:
  void Store(CellKind kind, int col, int row, Real value, const std::string& text) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Assign(text));
    const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
    bool deleted = false;
    sheet.DeleteCell(pos, deleted);
    ASSERT_TRUE(sheet.StoreCell(kind, pos, false, value, buffer));
  }
  void Formula(int col, int row, const std::string& text) {
    Store(CellKind::Formula, col, row, 0, text);
  }
  // True when the cell at the position holds a compiled form.
  bool Compiled(int col, int row) {
    const Cell* cell =
        sheet.cells().CellAt(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
    return cell->IsFormula() &&
           static_cast<bool>(static_cast<const FormulaCell*>(cell)->Compiled());
  }
};

// A pass over compiled forms with nothing changed since the last still redraws every
// recomputed cell and the window's positions to its right, as a pass from the texts does.
TEST_F(CompiledDisplayTest, ASteadyPassRedrawsWhatItRecomputed) {
  Store(CellKind::Value, 1, 1, 2, "");
  Formula(2, 2, "A1*3");
  Formula(3, 2, "B2+1");
  Formula(5, 3, "C2/2");
  sheet.Recalc(false, RecordMessage);
  sheet.Recalc(false, RecordMessage);  // the recorded cells now stand
  ASSERT_TRUE(Compiled(3, 2));
  sheet.DrawGrid();
  MarkGrid();
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(WrittenCells(), "B2 C2 D2 E2 F2 G2 E3 F3 G3");
  EXPECT_EQ(Shown("C2"), "    7.0000");
}

TEST_F(CompiledDisplayTest, ALongCompiledPassStillShowsItsProgress) {
  for (int row = 1; row <= 2000; ++row)
    Formula(1, row, row == 1 ? "1+B1" : Name(1, row - 1) + "+1");
  sheet.Recalc(false, RecordMessage);
  ASSERT_TRUE(Compiled(1, 2000));
  console.terminal().Advance(ProgressDelayMs);  // long enough for the progress to show
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 28),
            "Recalculating cell values...");
  EXPECT_EQ(CellAt("A2000")->Value(), 2000);
}

}  // namespace
}  // namespace quorex
