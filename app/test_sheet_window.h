// WindowFixture: a sheet window on the scripted console for the tests of the window and of
// the sheet as the program shows it. It starts the console (80 x 25 unless given otherwise),
// constructs an empty sheet window, gives it the one-window
// rectangle (1, 2)..(columns, rows - 2) as window 1, and offers helpers to enter cells the way
// cell entry does (classified and evaluated by the formula parser) and to see which screen
// cells a drawing operation wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/sheet_window.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_name.h"
#include "cells/text_buffer.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {

class WindowFixture : public ::testing::Test {
 protected:
  explicit WindowFixture(int rows = 25, int columns = 80) : console(rows, columns) {
    Messages().clear();
    EXPECT_TRUE(sheet.Init());
    sheet.SetWindow(1, 1, 2, static_cast<uint8_t>(columns), static_cast<uint8_t>(rows - 2));
  }

  // The messages given to RecordMessage, which stands in for the error line in Recalc.
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  static void RecordMessage(std::string_view message) { Messages().emplace_back(message); }

  static CellPos At(std::string_view name) {
    const CellName found = ParseCellName(name, 1, MaxColumns, MaxRows);
    EXPECT_TRUE(found.ok) << name;
    return found.pos;
  }

  // Enters a text at a cell as cell entry does (Spreadsheet::EnterText). False when the text
  // does not parse or the store fails.
  bool Enter(std::string_view name, std::string_view text) {
    TextBuffer buffer;
    EXPECT_TRUE(buffer.Assign(text));
    const Spreadsheet::EntryResult entry = sheet.EnterText(At(name), buffer);
    return entry.parsed() && entry.changed;
  }

  // The cell at a named position.
  Cell* CellAt(std::string_view name) { return sheet.cells().CellAt(At(name)); }

  // What the grid shows at a visible position, exactly the column's width.
  std::string Shown(std::string_view name) {
    const CellPos pos = At(name);
    const int x = sheet.ColumnX(pos.col);
    return console.RowText(sheet.RowY(pos.row)).substr(x - 1, sheet.ColumnWidth(pos.col));
  }

  // Fills the grid area with a mark character, so that MarkGone tells which screen cells a
  // drawing operation wrote.
  void MarkGrid() {
    for (int y = sheet.gridArea.y1; y <= sheet.gridArea.y2; ++y) {
      for (int x = sheet.gridArea.x1; x <= sheet.gridArea.x2; ++x) {
        console.screen().SetCell(x, y, ScreenCell{'#', 0x07});
      }
    }
  }
  // True when every screen cell of a visible sheet position was written since MarkGrid;
  // false when none was (a partly written position fails the test).
  bool Written(CellPos pos) {
    const int x = sheet.ColumnX(pos.col);
    const int y = sheet.RowY(pos.row);
    int marks = 0;
    const int width = sheet.ColumnWidth(pos.col);
    for (int i = 0; i < width; ++i) marks += console.CharAt(x + i, y) == '#' ? 1 : 0;
    EXPECT_TRUE(marks == 0 || marks == width) << ColumnLetters(pos.col) << pos.row;
    return marks == 0;
  }
  // The names of the visible positions written since MarkGrid, row by row.
  std::string WrittenCells() {
    std::string names;
    for (uint32_t r = sheet.visible.topLeft.row; r <= sheet.visible.bottomRight.row; ++r) {
      for (uint32_t c = sheet.visible.topLeft.col; c <= sheet.visible.bottomRight.col; ++c) {
        const CellPos pos{static_cast<uint16_t>(c), static_cast<uint16_t>(r)};
        if (!Written(pos)) continue;
        if (!names.empty()) names += ' ';
        names += ColumnLetters(pos.col) + RowText(pos.row);
      }
    }
    return names;
  }

  ScriptedConsole console;
  SheetWindow sheet;
};

}  // namespace quorex
