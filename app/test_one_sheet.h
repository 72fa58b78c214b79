// OneSheetTest: the fixture the command tests share, a TestApp started with one sheet on
// 80 x 25, and where that sheet's grid stands on the screen: sheet row r is screen row r + 2,
// column A starts at screen column 7 and every column is 10 wide (A to G fit); the message
// line is row 24. The fixture owns its TestApp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/sheet_window.h"
#include "app/test_app.h"
#include "cells/cell.h"
#include "console/keys.h"

namespace quorex {

inline constexpr int MessageRow = 24;
// The screen column where column col (1 to 7) starts, and the screen row of sheet row row.
inline int ScreenX(int col) { return 7 + 10 * (col - 1); }
inline int ScreenY(int row) { return row + 2; }

class OneSheetTest : public ::testing::Test {
 protected:
  // The cell at (col, row) of the current sheet, or of the sheet-th sheet of the list.
  const Cell* At(uint16_t col, uint16_t row, int sheet = 0) const {
    const SheetWindow& s = sheet == 0 ? app.sheet() : app.sheet(sheet);
    return s.cells().CellAt({col, row});
  }
  // What the grid shows from the start of a cell in column 1 to 7, `width` characters.
  std::string Shown(int col, int row, int width = 10) const {
    return app.TextAt(ScreenX(col), ScreenY(row), width);
  }
  // Moves the cursor with Goto and types an entry there.
  void Put(const std::string& cell, const std::string& text) {
    app.Push({Key::F5});
    app.PushText(cell + "\r" + text + "\r");
    app.RunLoop();
  }

  TestApp app;
};

}  // namespace quorex
