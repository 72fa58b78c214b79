// WindowFixture: a sheet window on the scripted console for the tests of the window and of
// the sheet as the program shows it. It starts the console (80 x 25 unless given otherwise),
// constructs an empty sheet window, gives it the one-window rectangle (1, 2)..(columns,
// rows - 2) as window 1, and adds to the model fixture's helpers (sheet/test_sheet.h: cell
// entry, recorded messages) those that see what the grid shows and which screen cells a
// drawing operation wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/sheet_window.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "console/screen.h"
#include "console/test_console.h"
#include "sheet/test_sheet.h"

namespace quorex {

// Holds the scripted console so that it is made before the window fixture's sheet (whose
// Init reads the screen's width) and goes after it.
class WindowConsole {
 protected:
  WindowConsole(int rows, int columns) : console(rows, columns) {}
  ScriptedConsole console;
};

class WindowFixture : protected WindowConsole, public SheetFixtureOf<SheetWindow> {
 protected:
  explicit WindowFixture(int rows = 25, int columns = 80) : WindowConsole(rows, columns) {
    sheet.SetWindow(1, 1, 2, static_cast<uint8_t>(columns), static_cast<uint8_t>(rows - 2));
  }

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
};

}  // namespace quorex
