// The window's side of the column and row operations and of the width change: the title, the
// block mark, the cursor and the visible range after the model moved its lines, and the
// progress on the message line. The model's side is sheet/column_row_ops_test.cc's.
#include <gtest/gtest.h>

#include <string>

#include "app/sheet_window.h"
#include "app/test_sheet_window.h"
#include "base/text_conv.h"
#include "console/message_line.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

constexpr LineAxis Columns = LineAxis::Column;
using Result = SheetWindow::LineResult;

class ColumnRowWindowTest : public WindowFixture {
 protected:
  Result Change(LineAxis axis, bool insert, uint16_t line) {
    return insert ? sheet.InsertLine(axis, line, RecordMessage)
                  : sheet.DeleteLine(axis, line, RecordMessage);
  }
  void Width(uint16_t column, uint8_t width) {
    ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(column, width));
  }
  static std::string Name(CellPos pos) { return ColumnLetters(pos.col) + RowText(pos.row); }
};

TEST_F(ColumnRowWindowTest, TheRebuildTurnsAutocalcAndFormulaDisplayOffKeepingNameAndWindow) {
  for (int r = 1; r <= 60; ++r) ASSERT_TRUE(Enter(Name({1, static_cast<uint16_t>(r)}), "1"));
  sheet.autoCalc = true;
  sheet.formulaDisplay = true;
  sheet.blockMarked = true;
  sheet.fileName = "budget.qxs";
  sheet.SetTopRow(30);
  sheet.cursor = CellPos{2, 35};
  sheet.formulaDisplay = false;
  sheet.DrawGrid();
  const std::string shown = Shown("A30");
  sheet.formulaDisplay = true;
  sheet.Activate();
  ASSERT_EQ(console.RowText(2).substr(0, 4),
            "1\x04"
            "AF");
  ASSERT_EQ(sheet.InsertLine(Columns, 1, RecordMessage), Result::Done);
  EXPECT_EQ(console.RowText(2).substr(0, 4), "1\x04  ");
  EXPECT_FALSE(sheet.autoCalc);
  EXPECT_FALSE(sheet.formulaDisplay);
  EXPECT_FALSE(sheet.blockMarked);
  EXPECT_EQ(sheet.fileName, "budget.qxs");
  EXPECT_EQ(sheet.cursor, (CellPos{2, 35}));
  EXPECT_EQ(sheet.visible.topLeft, (CellPos{1, 30}));
  EXPECT_TRUE(sheet.changed);
  EXPECT_EQ(Shown("B30"), shown);
}

TEST_F(ColumnRowWindowTest, ProgressShowsOnlyOnceTheCommandHasTakenAWhile) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("B1", "+A1"));
  const int presents = console.terminal().presents();
  ASSERT_EQ(Change(Columns, true, 1), Result::Done);
  EXPECT_EQ(console.terminal().presents(), presents);  // a fast one never flickers
  console.terminal().Advance(ProgressDelayMs);
  ASSERT_EQ(Change(Columns, true, 1), Result::Done);
  EXPECT_GT(console.terminal().presents(), presents);
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 28),
            "Recalculating cell values...");
  EXPECT_EQ(console.RowText(24), std::string(80, ' '));
}

TEST_F(ColumnRowWindowTest, CursorBroughtBackIntoViewWhenNarrowColumnsGo) {
  for (uint16_t col = 2; col <= 4; ++col) Width(col, 3);
  sheet.SetLeftColumn(1);
  ASSERT_EQ(sheet.visible.bottomRight.col, 9);  // A and three narrow columns leave room to I
  sheet.cursor = CellPos{9, 1};
  ASSERT_TRUE(Enter("I1", "'here"));
  ASSERT_EQ(sheet.DeleteLine(Columns, 2, RecordMessage), Result::Done);
  // I1 stays the cursor; with one narrow column fewer, A..H fill the window.
  EXPECT_EQ(sheet.cursor, (CellPos{9, 1}));
  EXPECT_TRUE(sheet.visible.Contains(sheet.cursor));
  EXPECT_GT(sheet.visible.topLeft.col, 1);
  EXPECT_EQ(Shown("H1"), "here      ");
}

TEST_F(ColumnRowWindowTest, WidthChangeKeepsTheCursorColumnInView) {
  sheet.cursor = CellPos{7, 1};
  ASSERT_EQ(sheet.visible.bottomRight.col, 7);
  ASSERT_TRUE(sheet.SetColumnWidth(2, 40));
  EXPECT_TRUE(sheet.visible.Contains(sheet.cursor));
  EXPECT_EQ(sheet.visible.topLeft.col, 7);
}

}  // namespace
}  // namespace quorex
