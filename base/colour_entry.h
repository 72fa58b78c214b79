// The roles of the 26 entries of the screen's colour set, numbered 1 to 26 as the colour
// tables are. The console maps each entry to an attribute byte (console/screen.h); the cell
// model names the entry a cell's text is drawn in, so the names live below both.
#pragma once

#include <cstdint>

namespace quorex {

enum class ColourEntry : uint8_t {
  Normal = 1,         // screen clear, grid and empty cells, status row, a blanked message line
  Number = 2,         // value cells, and formula cells showing their value
  Text = 3,           // text cells
  FormulaText = 4,    // formula cells shown as their formula text
  Repeat = 5,         // repeat cells
  ColumnLetters = 6,  // the row of column letters at the top of a window
  RowNumbers = 7,     // the column of row numbers
  WindowCorner = 8,   // a window's top-left corner: its number and flag letters
  CellCursor = 9,     // the cell cursor in the current sheet
  MarkedBlock = 10,   // cells inside the marked block
  EditField = 11,     // the line editor's input field and its text
  EditMark = 12,      // the line editor's scroll marks
  ErrorLine = 13,     // the error line ("Press ESC.")
  ErrorValue = 14,    // a cell holding an error value, when it is not highlighted
  MemoryFigure = 15,  // the free-memory number on row 1
  CellName = 16,      // the current cell's name and kind on the status row
  Prompt = 17,        // prompt texts on the message line; "Memory: " on row 1
  FileName = 18,      // the file name or "No file" on the status row
  ChangedMark = 19,   // the changed mark on the status row
  Title = 20,         // the title on row 1
  CellContents = 21,  // a window's bottom row: the current cell's contents
  LegendKey = 22,     // key names in the legend
  LegendText = 23,    // descriptions and blanks in the legend; the legend row
  MenuLetter = 24,    // the capital (hot) letters of a menu
  MenuText = 25,      // the other menu characters and the menu line
  Progress = 26,      // the progress message and its clearing
};

// The number of entries.
inline constexpr int ColourEntries = 26;

}  // namespace quorex
