// The screen's state and drawing, on the installed console context's screen.
#include "console/screen.h"

#include <algorithm>

#include "console/console_context.h"
#include "console/program_end.h"
#include "console/terminal.h"

namespace quorex {

namespace {

// The three colour tables, one row per attribute entry 1 to 26: colour, black-and-white,
// monochrome.
constexpr uint8_t colourTables[ColourEntries][3] = {
    {0x0F, 0x0F, 0x0F},  // 1 normal text
    {0x0B, 0x0F, 0x0F},  // 2 numbers
    {0x0F, 0x0F, 0x0F},  // 3 text cells
    {0x0D, 0x0F, 0x0F},  // 4 formula text
    {0x0F, 0x0F, 0x0F},  // 5 repeat cells
    {0x1F, 0x70, 0x70},  // 6 column letters
    {0x1F, 0x70, 0x70},  // 7 row numbers
    {0x3F, 0x7F, 0x70},  // 8 window corner
    {0x3F, 0x7F, 0x70},  // 9 cell cursor
    {0x3F, 0x70, 0x70},  // 10 marked block
    {0x0F, 0x0F, 0x0F},  // 11 line editor field
    {0x0B, 0x0F, 0x0F},  // 12 line editor scroll marks
    {0x4F, 0x0F, 0x0F},  // 13 error line
    {0x8C, 0x8F, 0x8F},  // 14 error value
    {0x0F, 0x0F, 0x0F},  // 15 free-memory number
    {0x0A, 0x0F, 0x0F},  // 16 cell name and kind
    {0x0A, 0x0F, 0x0F},  // 17 prompts, "Memory: "
    {0x0A, 0x0F, 0x0F},  // 18 file name
    {0x0B, 0x0F, 0x0F},  // 19 changed mark
    {0x0A, 0x0F, 0x0F},  // 20 title
    {0x0B, 0x0F, 0x0F},  // 21 cell contents row
    {0x1B, 0x70, 0x70},  // 22 legend key names
    {0x1E, 0x0F, 0x0F},  // 23 legend descriptions
    {0x0B, 0x0F, 0x0F},  // 24 menu hot letters
    {0x0F, 0x07, 0x07},  // 25 menu line
    {0x8C, 0x8F, 0x8F},  // 26 progress message
};

// Start-up modes: the low byte picks the colour table; TallFlag marks more than 25 rows.
constexpr uint16_t BlackAndWhiteMode = 2;
constexpr uint16_t ColourMode80 = 3;
constexpr uint16_t MonochromeMode = 7;
constexpr uint16_t TallFlag = 0x100;

// Underline shapes for the 25-row and the tall screen; block ends for both.
constexpr uint16_t UnderlineCursor = 0x0B0C;
constexpr uint16_t TallUnderlineCursor = 0x0607;
constexpr uint16_t BlockCursor25 = 13;
constexpr uint16_t BlockCursorTall = 7;

uint8_t ClampRows(int rows) { return static_cast<uint8_t>(std::clamp(rows, 25, 255)); }
uint8_t ClampColumns(int columns) { return static_cast<uint8_t>(std::clamp(columns, 80, 255)); }

// rows and columns from the terminal's size and the selected height.
void FollowTerminalSize(ScreenInfo& state, const Terminal& terminal) {
  TerminalSize size = terminal.Size();
  state.columns = ClampColumns(size.columns);
  state.rows = state.tall ? ClampRows(size.rows) : 25;
  state.buffer.Resize(state.rows, state.columns);
}

}  // namespace

void ScreenInfo::Init(const Terminal& terminal) {
  ScreenInfo& state = *this;
  switch (terminal.colourMode()) {
    case ColourMode::Monochrome:
      adapter = 0;
      startMode = MonochromeMode;
      break;
    case ColourMode::BlackAndWhite:
      adapter = 4;
      startMode = BlackAndWhiteMode;
      break;
    case ColourMode::Colour:
      adapter = 4;
      startMode = ColourMode80;
      break;
  }
  // The program starts on the terminal's full height.
  state.tall = terminal.Size().rows > 25;
  FollowTerminalSize(state, terminal);
  if (state.tall) startMode |= TallFlag;
  startCursor = state.tall ? TallUnderlineCursor : UnderlineCursor;
  blockCursor = (rows == 25 && adapter != 1) ? BlockCursor25 : BlockCursorTall;
  state.buffer.Fill(1, 1, columns, rows, 0x07);
  state.buffer.MoveCursor(1, 1);
  state.buffer.SetAttribute(0x07);
  state.buffer.SetCursorShape(startCursor);
  colours.Init(startMode);
}

void ScreenInfo::Done() {
  ScreenInfo& state = *this;
  state.buffer.Fill(1, 1, state.buffer.columns(), state.buffer.rows(), 0x07);
  state.buffer.MoveCursor(1, 1);
  state.buffer.SetCursorShape(startCursor);
  if (Terminal* terminal = ActiveTerminal()) terminal->Restore();
}

ScreenInfo& ScreenState() {
  ConsoleContext* console = CurrentConsole();
  if (console == nullptr) Fatal("No screen to draw on");
  return console->screen();
}

void ColourSet::Init(uint16_t startMode) {
  switch (startMode & 0xFF) {
    case 0:
    case 2:
      selector = 1;
      break;
    case 7:
      selector = 0;
      break;
    default:  // 1, 3 and any mode not known
      selector = 2;
      break;
  }
  for (int n = 0; n < ColourEntries; ++n) colours[n] = colourTables[n][2 - selector];
}

uint8_t Colour(ColourEntry entry) {
  int n = static_cast<int>(entry);
  if (n < 1 || n > ColourEntries) n = 1;
  return ScreenState().colours.colours[n - 1];
}

void ScreenArea::Init(uint8_t x1_, uint8_t y1_, uint8_t x2_, uint8_t y2_, uint8_t colour_) {
  x1 = x1_;
  y1 = y1_;
  x2 = x2_;
  y2 = y2_;
  colour = colour_;
}

void ScreenArea::Clear() const {
  if (x2 < x1 || y2 < y1) return;
  ScreenState().buffer.Fill(x1, y1, x2, y2, colour);
}

void ScreenArea::Scroll(int direction, int count) const {
  if (x2 < x1 || y2 < y1 || count <= 0) return;
  VirtualScreen& buffer = ScreenState().buffer;
  const int height = y2 - y1 + 1;
  const int width = x2 - x1 + 1;
  switch (direction) {
    case ScrollUp:
      if (count >= height) break;
      for (int y = y1; y <= y2 - count; ++y)
        buffer.CopyRow(y + count, x1, x2, y, x1);
      buffer.Fill(x1, y2 - count + 1, x2, y2, colour);
      return;
    case ScrollDown:
      if (count >= height) break;
      for (int y = y2; y >= y1 + count; --y)
        buffer.CopyRow(y - count, x1, x2, y, x1);
      buffer.Fill(x1, y1, x2, y1 + count - 1, colour);
      return;
    case ScrollLeft:
      if (count >= width) break;
      for (int y = y1; y <= y2; ++y) buffer.CopyRow(y, x1 + count, x2, y, x1);
      buffer.Fill(x2 - count + 1, y1, x2, y2, colour);
      return;
    case ScrollRight:
      if (count >= width) break;
      for (int y = y1; y <= y2; ++y)
        buffer.CopyRow(y, x1, x2 - count, y, x1 + count);
      buffer.Fill(x1, y1, x1 + count - 1, y2, colour);
      return;
    default:
      return;
  }
  buffer.Fill(x1, y1, x2, y2, colour);
}

void GotoXY(int x, int y) { ScreenState().buffer.MoveCursor(x, y); }

void ClearToEol(int x, int y, uint8_t attr) {
  VirtualScreen& buffer = ScreenState().buffer;
  buffer.MoveCursor(x, y);
  buffer.SetAttribute(attr);
  buffer.Fill(x, y, buffer.columns(), y, attr);
}

void WriteColoured(std::string_view text, uint8_t attr) {
  VirtualScreen& buffer = ScreenState().buffer;
  buffer.SetAttribute(attr);
  buffer.Write(text);
}

void WriteAt(std::string_view text, int x, int y, uint8_t attr) {
  GotoXY(x, y);
  WriteColoured(text, attr);
}

void WriteLine(std::string_view text, int x, int y, uint8_t attr) {
  ClearToEol(x, y, attr);
  WriteColoured(text, attr);
}

void SetCursorShape(uint16_t shape) { ScreenState().buffer.SetCursorShape(shape); }

void ToggleScreenLines() {
  ScreenInfo& state = ScreenState();
  state.tall = !state.tall;
  state.blockCursor = state.tall ? BlockCursorTall : BlockCursor25;
  FollowTerminalSize(state, CurrentConsole()->terminal());
}

VirtualScreen& ScreenBuffer() { return ScreenState().buffer; }

void PresentScreen() {
  if (ConsoleContext* console = CurrentConsole())
    console->terminal().Present(console->screen().buffer);
}

ResizeHandler SetResizeHandler(ResizeHandler handler) {
  ScreenInfo& state = ScreenState();
  ResizeHandler previous = state.resizeHandler;
  state.resizeHandler = handler;
  return previous;
}

void HandleTerminalResize() {
  ConsoleContext* console = CurrentConsole();
  if (console == nullptr) return;
  ScreenInfo& state = console->screen();
  FollowTerminalSize(state, console->terminal());
  if (state.resizeHandler != nullptr) state.resizeHandler();
}

}  // namespace quorex
