/*
 * Checks the console's screen layer against a scripted terminal: geometry and colour tables
 * derived from its size and mode, clipped writes, scrolling and clearing of rectangles, the switch
 * to 25 rows, resizes and shutdown. Each test makes a ScriptedConsole before it touches the
 * screen, because ScreenState, Colour and the write functions act on whichever console is
 * installed at that moment. Writes land in the screen buffer, which RowText, CharAt and AttrAt
 * read back; presented() shows what the terminal itself was last given. Positions are x, then y,
 * both counted from 1.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "console/test_console.h"

namespace quorex {
namespace {

// The expected geometry is the terminal's size held within 25..255 rows and 80..255 columns, so
// 300 x 400 becomes 255 x 255. The cases with more than 25 rows expect 0x103 instead of 0x003 as
// startMode and a blockCursor of 7 instead of 13.
TEST(ScreenInfoTest, FollowsTheTerminal) {
  struct Case {
    int rows, columns;
    ColourMode mode;
    int wantRows, wantColumns, adapter, startMode, blockCursor, selector;
  };
  const Case cases[] = {
      {25, 80, ColourMode::Colour, 25, 80, 4, 0x003, 13, 2},
      {25, 80, ColourMode::BlackAndWhite, 25, 80, 4, 0x002, 13, 1},
      {25, 80, ColourMode::Monochrome, 25, 80, 0, 0x007, 13, 0},
      {50, 132, ColourMode::Colour, 50, 132, 4, 0x103, 7, 2},
      {20, 70, ColourMode::Colour, 25, 80, 4, 0x003, 13, 2},  // too small: an 80 x 25 screen
      {300, 400, ColourMode::Colour, 255, 255, 4, 0x103, 7, 2},
  };
  for (const Case& c : cases) {
    // A new console for each case, so that no geometry or colours carry over from the case before.
    ScriptedConsole console(c.rows, c.columns, c.mode);
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    EXPECT_EQ(ScreenState().rows, c.wantRows);
    EXPECT_EQ(ScreenState().columns, c.wantColumns);
    EXPECT_EQ(ScreenState().adapter, c.adapter);
    EXPECT_EQ(ScreenState().startMode, c.startMode);
    EXPECT_EQ(ScreenState().blockCursor, c.blockCursor);
    EXPECT_EQ(ScreenState().colours.selector, c.selector);
    // The buffer must have the adjusted size, not the terminal's: a 20 x 70 terminal still gets a
    // buffer of 25 x 80 cells.
    EXPECT_EQ(console.screen().rows(), c.wantRows);
    EXPECT_EQ(console.screen().columns(), c.wantColumns);
  }
}

// The colour mode a console starts with decides which table Colour reads, so the same entry gives
// a different attribute in each mode: the cell cursor is 0x3F, 0x7F or 0x70.
TEST(ColourSetTest, TablesBySelector) {
  // A few telling entries of each table: cell cursor, marked block, error line, error value,
  // legend keys, menu line.
  struct Case {
    ColourMode mode;
    uint8_t nine, ten, thirteen, fourteen, twentyTwo, twentyFive;
  };
  const Case cases[] = {
      {ColourMode::Colour, 0x3F, 0x3F, 0x4F, 0x8C, 0x1B, 0x0F},
      {ColourMode::BlackAndWhite, 0x7F, 0x70, 0x0F, 0x8F, 0x70, 0x07},
      {ColourMode::Monochrome, 0x70, 0x70, 0x0F, 0x8F, 0x70, 0x07},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(25, 80, c.mode);
    EXPECT_EQ(Colour(ColourEntry::CellCursor), c.nine);
    EXPECT_EQ(Colour(ColourEntry::MarkedBlock), c.ten);
    EXPECT_EQ(Colour(ColourEntry::ErrorLine), c.thirteen);
    EXPECT_EQ(Colour(ColourEntry::ErrorValue), c.fourteen);
    EXPECT_EQ(Colour(ColourEntry::LegendKey), c.twentyTwo);
    EXPECT_EQ(Colour(ColourEntry::MenuText), c.twentyFive);
    // Indexes 0 and 27 are expected to fall back to the Normal attribute.
    EXPECT_EQ(Colour(static_cast<ColourEntry>(0)), Colour(ColourEntry::Normal));
    EXPECT_EQ(Colour(static_cast<ColourEntry>(27)), Colour(ColourEntry::Normal));
  }
  ScriptedConsole console;
  ScreenState().colours.Init(0x55);  // a mode none of the tables is meant for: colour
  EXPECT_EQ(ScreenState().colours.selector, 2);
}

TEST(ScreenTest, WritingSetsTheAttributeAndClipsAtTheRowEnd) {
  ScriptedConsole console;
  // Five characters from column 3 fill columns 3..7, so column 8 keeps the blank attribute 0x07
  // and the cursor comes to rest there.
  WriteAt("Hello", 3, 2, 0x1E);
  EXPECT_EQ(console.RowText(2).substr(0, 9), "  Hello  ");
  EXPECT_EQ(console.AttrAt(3, 2), 0x1E);
  EXPECT_EQ(console.AttrAt(8, 2), 0x07);
  EXPECT_EQ(console.screen().cursorX(), 8);
  // WriteColoured takes no position: it goes on at column 8, where WriteAt left the cursor.
  WriteColoured("!", 0x0A);
  EXPECT_EQ(console.CharAt(8, 2), '!');
  EXPECT_EQ(console.AttrAt(8, 2), 0x0A);

  WriteAt("abcdef", 77, 3, 0x0F);  // past the right edge: cut, no wrap onto row 4
  // Column 77 is index 76 of the row text. Only columns 77..80 remain, which is room for four of
  // the six characters.
  EXPECT_EQ(console.RowText(3).substr(76), "abcd");
  EXPECT_EQ(console.RowText(4), std::string(80, ' '));
  WriteAt("off", 1, 26, 0x0F);  // below the screen: nothing
  // Rows count from 1, so row 0 is off the screen just as row 26 is.
  WriteAt("off", 1, 0, 0x0F);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(console.RowText(y).find("off"), std::string::npos);

  // WriteLine also fills the rest of the row in its attribute: 9 untouched columns, 3 of text and
  // 68 blanks make up the 80.
  WriteLine("abc", 10, 5, 0x4F);
  EXPECT_EQ(console.RowText(5), std::string(9, ' ') + "abc" + std::string(68, ' '));
  EXPECT_EQ(console.AttrAt(9, 5), 0x07);
  EXPECT_EQ(console.AttrAt(80, 5), 0x4F);
  EXPECT_EQ(console.screen().attribute(), 0x4F);
}

TEST(ScreenTest, ClearToEolBlanksFromTheCursor) {
  ScriptedConsole console;
  WriteAt(std::string(80, 'x'), 1, 7, 0x0F);
  // The starting column is cleared too: columns 41..80 turn blank, column 40 keeps its x, and the
  // cursor stays at 41.
  ClearToEol(41, 7, 0x1F);
  EXPECT_EQ(console.RowText(7), std::string(40, 'x') + std::string(40, ' '));
  EXPECT_EQ(console.AttrAt(40, 7), 0x0F);
  EXPECT_EQ(console.AttrAt(41, 7), 0x1F);
  EXPECT_EQ(console.screen().cursorX(), 41);
}

// Fills rows 1..5 with "ABCDE" shifted per row ("ABCDE", "BCDEF", ...), each in its own
// attribute, and returns the area of columns 2..4, rows 2..4.
ScreenArea Sample(uint8_t colour) {
  // The drawing reaches one row and one column beyond the area on each side, so an operation that
  // strays over an edge changes a cell that Block shows.
  for (int y = 1; y <= 5; ++y) {
    std::string row;
    for (int x = 0; x < 5; ++x) row += static_cast<char>('A' + y - 1 + x);
    // The row number doubles as the attribute, so after a scroll a cell's attribute tells which
    // row it came from.
    WriteAt(row, 1, y, static_cast<uint8_t>(y));
  }
  ScreenArea area;
  area.Init(2, 2, 4, 4, colour);
  return area;
}

// Joins the first five columns of rows 1..5, each row closed by a bar, so that one string
// comparison covers the area and its surroundings.
std::string Block(const ScriptedConsole& console) {
  std::string text;
  for (int y = 1; y <= 5; ++y) text += console.RowText(y).substr(0, 5) + "|";
  return text;
}

TEST(ScreenAreaTest, ScrollMovesCellsAndBlanksWhatIsLeftBehind) {
  struct Case {
    int direction, count;
    const char* after;
  };
  // In the first case the area holds CDE, DEF and EFG. Scrolling up by one puts DEF into row 2
  // between the untouched B and F, giving BDEFF, and leaves three blanks in row 4 between D and H.
  const Case cases[] = {
      {ScrollUp, 1, "ABCDE|BDEFF|CEFGG|D   H|EFGHI|"},
      {ScrollDown, 1, "ABCDE|B   F|CCDEG|DDEFH|EFGHI|"},
      {ScrollLeft, 1, "ABCDE|BDE F|CEF G|DFG H|EFGHI|"},
      {ScrollRight, 2, "ABCDE|B  CF|C  DG|D  EH|EFGHI|"},
      {ScrollUp, 3, "ABCDE|B   F|C   G|D   H|EFGHI|"},     // the whole height: blank
      {ScrollRight, 9, "ABCDE|B   F|C   G|D   H|EFGHI|"},  // more than the width
      {ScrollDown, 0, "ABCDE|BCDEF|CDEFG|DEFGH|EFGHI|"},
      {7, 1, "ABCDE|BCDEF|CDEFG|DEFGH|EFGHI|"},  // no such direction
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    const ScreenArea area = Sample(0x1F);
    area.Scroll(c.direction, c.count);
    EXPECT_EQ(Block(console), c.after) << c.direction << " by " << c.count;
  }
  // Attributes travel with their characters; blanks take the area's colour.
  ScriptedConsole console;
  const ScreenArea area = Sample(0x1F);
  area.Scroll(ScrollUp, 1);
  // Row 2 now holds what was in row 3, hence attribute 3. Row 4 was scrolled in blank, and column
  // 1 lies outside the area, so it keeps its 4.
  EXPECT_EQ(console.AttrAt(2, 2), 3);
  EXPECT_EQ(console.AttrAt(2, 4), 0x1F);
  EXPECT_EQ(console.AttrAt(1, 4), 4);
}

TEST(ScreenAreaTest, ClearFillsTheRectangleOnly) {
  ScriptedConsole console;
  ScreenArea area = Sample(0x30);
  area.Clear();
  EXPECT_EQ(Block(console), "ABCDE|B   F|C   G|D   H|EFGHI|");
  EXPECT_EQ(console.AttrAt(3, 3), 0x30);
  EXPECT_EQ(console.AttrAt(5, 3), 3);

  // Made while the first console still lives, this one becomes the installed console, so Sample
  // draws on it and Block must read it.
  ScriptedConsole second;
  area = Sample(0x30);
  area.Init(4, 2, 3, 4, 0x30);  // right edge left of the left edge: an empty strip
  area.Clear();
  area.Scroll(ScrollUp, 1);
  // Here the bottom edge lies above the top edge. The single comparison below covers this case and
  // the empty strip before it, as neither may change a cell.
  area.Init(2, 4, 4, 3, 0x30);
  area.Clear();
  EXPECT_EQ(Block(second), "ABCDE|BCDEF|CDEFG|DEFGH|EFGHI|");
}

// Toggling switches between the terminal's full height and 25 rows, and the buffer's height must
// change along with the screen state.
TEST(ScreenTest, ToggleScreenLinesSwitchesHeightAndBlockCursor) {
  {
    ScriptedConsole console(43, 80);
    EXPECT_EQ(ScreenState().rows, 43);
    EXPECT_EQ(ScreenState().blockCursor, 7);
    ToggleScreenLines();
    EXPECT_EQ(ScreenState().rows, 25);
    EXPECT_EQ(ScreenState().blockCursor, 13);
    EXPECT_EQ(console.screen().rows(), 25);
    ToggleScreenLines();
    EXPECT_EQ(ScreenState().rows, 43);
    EXPECT_EQ(ScreenState().blockCursor, 7);
  }
  {
    // A terminal of exactly 25 rows: the tall screen is 25 rows too, but twice toggled is
    // always back to blockCursor 13.
    ScriptedConsole console;
    ToggleScreenLines();
    EXPECT_EQ(ScreenState().rows, 25);
    // The height is 25 in both states here, so the block cursor is what tells them apart.
    EXPECT_EQ(ScreenState().blockCursor, 7);
    ToggleScreenLines();
    EXPECT_EQ(ScreenState().rows, 25);
    EXPECT_EQ(ScreenState().blockCursor, 13);
  }
}

// Shared between CountResize and the test, which sets it to 0 before installing the handler.
int resizeCalls = 0;
void CountResize() {
  ++resizeCalls;
  // Drawing from the handler lets the test check that a redraw made during a resize also reaches
  // the terminal.
  WriteAt("redrawn", 1, 1, 0x0F);
}

TEST(ScreenTest, ATerminalResizeReachesTheHandlerFromTheKeyLoop) {
  ScriptedConsole console(30, 100);
  resizeCalls = 0;
  SetResizeHandler(CountResize);
  console.PushResize(40, 120);
  console.PushKeys({'k'});
  KeyCode key = 0;
  // One GetKey call has to get through both entries: the resize gives no key, so it must run the
  // handler and read again to reach k.
  EXPECT_TRUE(console.Run([&] { key = GetKey(); }));
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(resizeCalls, 1);
  EXPECT_EQ(ScreenState().rows, 40);
  EXPECT_EQ(ScreenState().columns, 120);
  EXPECT_EQ(console.screen().columns(), 120);
  EXPECT_EQ(console.terminal().presented().RowText(1).substr(0, 7), "redrawn");

  // On the 25-row screen only the width follows; a shrink below 80 x 25 keeps 80 x 25.
  ToggleScreenLines();
  // On the 25-row screen 60 x 90 should give 25 x 90, and 10 x 40 then brings the width back to
  // 80. Only the final size is checked.
  console.PushResize(60, 90);
  console.PushResize(10, 40);
  console.PushKeys({'k'});
  console.Run([] { GetKey(); });
  // One call from the first resize and two from this pair.
  EXPECT_EQ(resizeCalls, 3);
  EXPECT_EQ(ScreenState().rows, 25);
  EXPECT_EQ(ScreenState().columns, 80);
}

TEST(ScreenTest, CursorShapeAndDone) {
  ScriptedConsole console;
  EXPECT_EQ(console.screen().cursorShape(), ScreenState().startCursor);
  SetCursorShape(HiddenCursor);
  EXPECT_EQ(console.screen().cursorShape(), HiddenCursor);
  WriteAt("x", 1, 1, 0x1F);
  // The hidden cursor and the written x are set up beforehand so that the effects of Done can be
  // seen: the start cursor returns, the buffer is blank in 0x07 and the terminal is restored.
  ScreenState().Done();
  EXPECT_EQ(console.screen().cursorShape(), ScreenState().startCursor);
  EXPECT_EQ(console.CharAt(1, 1), ' ');
  EXPECT_EQ(console.AttrAt(1, 1), 0x07);
  EXPECT_TRUE(console.terminal().restored());
}

}  // namespace
}  // namespace quorex
