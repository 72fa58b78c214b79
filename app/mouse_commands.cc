// The mouse in the main loop.
#include "app/mouse_commands.h"

#include <algorithm>
#include <cstdint>

#include "app/application.h"
#include "app/cell_commands.h"
#include "app/cursor_moves.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/keyboard.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

// The sheet whose window holds screen row y, or null.
SheetWindow* SheetAtRow(Application& app, int y) {
  // Both bounds are inclusive and the header rows count as part of the window.
  for (SheetWindow* sheet = app.firstSheet; sheet != nullptr; sheet = sheet->next) {
    if (y >= sheet->headerArea.y1 && y <= sheet->contentsArea.y2) return sheet;
  }
  return nullptr;
}

// Makes `sheet` the current one, as F6 does.
void MakeCurrent(Application& app, SheetWindow& sheet) {
  // Needs a current sheet; HandleMouse returns early when there is none.
  SheetWindow* old = app.currentSheet;
  if (old == &sheet) return;
  // Each cursor cell is redrawn after its sheet has changed state, the old one after Deactivate
  // and the new one after Activate.
  old->Deactivate();
  old->DrawCell(old->cursor);
  app.currentSheet = &sheet;
  sheet.Activate();
  sheet.DrawCell(sheet.cursor);
}

void Scroll(SheetWindow& sheet, int rows) {
  // Worked out in int so that scrolling up cannot wrap: top row 2 moved by -3 gives -1, which is
  // clamped to 1.
  const int top = std::clamp(int{sheet.visible.topLeft.row} + rows, 1, int{sheet.maxRow});
  if (top == sheet.visible.topLeft.row) return;
  sheet.SetTopRow(static_cast<uint16_t>(top));
  // SetTopRow keeps the window filled, so near the last row it may start above `top`.
  const uint16_t first = sheet.visible.topLeft.row;
  const uint16_t last = sheet.visible.bottomRight.row;
  // Keeps the cursor in view: with rows 11 to 30 showing, a cursor on row 5 moves to row 11.
  sheet.cursor.row = std::clamp(sheet.cursor.row, first, last);
  BlockFollow(sheet, false);
  sheet.DrawRowNumbers();
  sheet.DrawGrid();
}

}  // namespace

std::optional<CellPos> CellAtScreen(const SheetWindow& sheet, int x, int y) {
  if (y < sheet.gridArea.y1 || y > sheet.gridArea.y2) return std::nullopt;
  const int row = sheet.visible.topLeft.row + (y - sheet.gridArea.y1);
  if (row > sheet.visible.bottomRight.row) return std::nullopt;
  // A 32-bit counter, because the last column is 65535 and a 16-bit one would wrap to 0 and never
  // end the loop.
  for (uint32_t col = sheet.visible.topLeft.col; col <= sheet.visible.bottomRight.col; ++col) {
    const int left = sheet.ColumnX(static_cast<uint16_t>(col));
    if (x >= left && x < left + sheet.ColumnWidth(static_cast<uint16_t>(col))) {
      return CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
    }
  }
  return std::nullopt;
}

// Gives the item's number from 1, or 0 for none. In "Load, New" columns 1 to 4 give 1, the comma
// and the blank after it give 0, and columns 7 to 9 give 2.
std::size_t MenuItemAtColumn(std::string_view itemText, int x) {
  if (x < 1 || static_cast<std::size_t>(x) > itemText.size()) return 0;
  const std::size_t at = static_cast<std::size_t>(x) - 1;
  if (itemText[at] == ',') return 0;
  // A blank belongs to its item only between two of its words.
  if (itemText[at] == ' ' && (at == 0 || itemText[at - 1] == ',')) return 0;
  return static_cast<std::size_t>(std::count(itemText.begin(), itemText.begin() + at, ',')) + 1;
}

std::size_t MenuItemClicked(std::string_view itemText, const MouseEvent& event) {
  // The menu line is the row above the bottom row.
  if (event.action != MouseAction::Press || event.button != MouseButton::Left ||
      event.y != ScreenState().rows - 1) {
    return 0;
  }
  return MenuItemAtColumn(itemText, event.x);
}

void HandleMouse(Application& app) {
  if (app.currentSheet == nullptr) return;
  const MouseEvent event = LastMouseEvent();
  SheetWindow* under = SheetAtRow(app, event.y);
  switch (event.action) {
    case MouseAction::WheelUp:
    case MouseAction::WheelDown:
      // The wheel scrolls the sheet under the pointer without making it current; outside the
      // windows it scrolls the current one.
      Scroll(under != nullptr ? *under : *app.currentSheet,
             event.action == MouseAction::WheelUp ? -WheelRows : WheelRows);
      return;
    case MouseAction::Press: {
      // Dropped before the checks, so a press that hits no cell cannot leave an old drag start
      // behind.
      app.mouseDrag.reset();
      if (event.button != MouseButton::Left || under == nullptr) return;
      const std::optional<CellPos> pos = CellAtScreen(*under, event.x, event.y);
      if (!pos.has_value()) return;
      MakeCurrent(app, *under);
      CancelBlockMark(*under);
      JumpCursor(*under, *pos);
      app.mouseDrag = *pos;
      return;
    }
    case MouseAction::Drag: {
      SheetWindow& sheet = *app.currentSheet;
      // A drag counts only after a press on a cell, and only while the pointer stays over that
      // same sheet.
      if (event.button != MouseButton::Left || !app.mouseDrag.has_value() || under != &sheet) {
        return;
      }
      const std::optional<CellPos> pos = CellAtScreen(sheet, event.x, event.y);
      if (!pos.has_value() || *pos == sheet.cursor) return;
      const CellPos from = *app.mouseDrag;
      // The corners are sorted, so a drag may go any way: from column 5, row 8 to column 3, row 10
      // marks columns 3 to 5, rows 8 to 10.
      sheet.block = Block(CellPos{std::min(from.col, pos->col), std::min(from.row, pos->row)},
                          CellPos{std::max(from.col, pos->col), std::max(from.row, pos->row)});
      sheet.blockMarked = true;
      sheet.cursor = *pos;
      sheet.DrawGrid();
      return;
    }
    case MouseAction::Release:
      // Only the drag start is forgotten; the marked block stays.
      app.mouseDrag.reset();
      return;
  }
}

}  // namespace quorex
