// The program's whole view of the text screen: the screen geometry and adapter class
// (ScreenInfo), the 26 screen attributes (ColourSet), coloured screen rectangles (ScreenArea)
// and the drawing operations. Everything draws into the virtual screen buffer of the installed
// console context (ScreenBuffer(); console/console_context.h), whose terminal backend presents
// it before every blocking key read.
//
// The screen state is a part of the console context (ScreenState()), which its owner makes:
// the program on main's frame, a screen test through ScriptedConsole. The drawing operations
// need an installed context: without one the program ends with a fatal message.
// Drawing operations take attribute bytes (callers pass Colour(ColourEntry::ErrorLine) and so
// on), clip to the screen and never wrap or scroll.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/colour_entry.h"
#include "console/virtual_screen.h"

namespace quorex {

class Terminal;

// The 26 screen attributes, one per ColourEntry, chosen once at start-up from startMode.
struct ColourSet {
  uint8_t selector = 2;                 // 0 monochrome, 1 black-and-white, 2 colour
  uint8_t colours[ColourEntries] = {};  // the attribute of entry n is colours[n - 1]

  // Copies the table that the low byte of the start-up mode (ScreenInfo::startMode) selects:
  // 0 and 2 black-and-white, 1 and 3 colour, 7 monochrome, any other the colour table.
  void Init(uint16_t startMode);
};

// Installs the procedure called after the terminal changed its size (see SetResizeHandler).
using ResizeHandler = std::function<void()>;

// The screen's state: the screen geometry, display adapter class and cursor shapes, the
// colour set, the screen buffer every drawing operation works on, the height chosen and the
// resize handler. The console context holds it beside its terminal (console/console_context.h).
struct ScreenInfo {
  uint8_t rows = 25;         // text rows: 25, or the terminal's full height (at most 255)
  uint8_t columns = 80;      // the terminal's width, 80 to 255
  uint8_t adapter = 4;       // 4 on a colour terminal, 0 on one without colours
  uint16_t startCursor = 0;  // the underline shape found at start-up
  uint16_t blockCursor = 0;  // the full-height shape: 13 with 25 rows, else 7
  uint16_t startMode = 0;    // 3 colour, 2 black-and-white, 7 monochrome; 100h: more than 25 rows
  ColourSet colours;             // the attributes, filled by Init
  VirtualScreen buffer{25, 80};  // what the program shows
  bool tall = false;             // the terminal's full height is selected (else 25 rows)
  ResizeHandler resizeHandler;   // called after a size change; empty for none

  // Fills the fields from the terminal (its size and colours: the program starts on its
  // full height) and the colours from the start-up mode, and blanks the buffer. The console
  // context calls it with its backend.
  void Init(const Terminal& terminal);
  // Clears the screen, puts the cursor shape back to startCursor and restores the active
  // terminal. Runs once at program end (normal or fatal), before the fatal message is printed.
  void Done();
};

// The screen state of the installed console context. Without one the program ends with a
// fatal message.
ScreenInfo& ScreenState();

// The attribute of an entry of the screen's colours; that of ColourEntry::Normal for a value
// that names no entry.
uint8_t Colour(ColourEntry entry);

// A rectangle of the screen with a colour; its owner holds it by value.
struct ScreenArea {
  uint8_t x1 = 1, y1 = 1, x2 = 1, y2 = 1;  // inclusive corners, counted from 1
  uint8_t colour = 0x0F;

  // Stores the five fields.
  void Init(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);
  // Fills the rectangle with blanks in `colour`; nothing when x2 < x1 or y2 < y1.
  void Clear() const;
  // Moves the rectangle's cells `count` rows or columns (direction 0 up, 1 down, 2 left,
  // 3 right) and blanks the rows or columns left behind in `colour`. A count of the whole
  // height or width (or more) blanks the rectangle; a count of 0 or less does nothing.
  void Scroll(int direction, int count) const;
};

// Directions for ScreenArea::Scroll.
inline constexpr int ScrollUp = 0;
inline constexpr int ScrollDown = 1;
inline constexpr int ScrollLeft = 2;
inline constexpr int ScrollRight = 3;

// Cursor to (x, y).
void GotoXY(int x, int y);
// Cursor to (x, y); current attribute := attr; blanks from the cursor to the end of the row.
void ClearToEol(int x, int y, uint8_t attr);
// Current attribute := attr; writes the text at the cursor, which moves past it.
void WriteColoured(std::string_view text, uint8_t attr);
// Cursor to (x, y), then WriteColoured.
void WriteAt(std::string_view text, int x, int y, uint8_t attr);
// ClearToEol at (x, y) in attr, then the text from (x, y) in attr.
void WriteLine(std::string_view text, int x, int y, uint8_t attr);

// Sets the cursor shape: start scan line in the high byte, end line in the low byte; 2000h
// hides it. Shapes of three or more lines show as a block, thinner ones as an underline.
void SetCursorShape(uint16_t shape);

// Switches between 25 rows and the terminal's full height; blockCursor follows (7 for the
// tall screen, 13 for 25 rows). Toggling twice always returns to 25 rows and blockCursor 13.
// The caller lays the windows out again and redraws.
void ToggleScreenLines();

// The screen buffer every drawing operation works on.
VirtualScreen& ScreenBuffer();

// Sends the screen to the terminal now (GetKey does this before every blocking read).
void PresentScreen();

// Installs the procedure called after the terminal changed its size and rows/columns were
// updated (nullptr for none) and returns the one installed before. It lays the windows out
// again and redraws everything. It runs from the key-reading loop, never from a signal
// handler. The handler may carry what it works on (the application hands itself in).
ResizeHandler SetResizeHandler(ResizeHandler handler);

// Follows a size change of the active terminal: updates rows, columns and blockCursor and the
// screen buffer, then calls the resize handler. Called by the key-reading loop.
void HandleTerminalResize();

}  // namespace quorex
