/*
 * Drives the error line, the progress message, the legend and the bell on a ScriptedConsole, with
 * keys queued beforehand and a clock moved by Advance. The drawing functions write to the screen
 * buffer, and that image reaches the terminal when it is presented, so the tests read either
 * console.RowText (the buffer) or terminal().presented() (what the user saw). Code that reads keys
 * runs inside console.Run, with its keys pushed first.
 */
#include "console/message_line.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

// The last item has no '\' of its own; DrawLegend appends one, so "Exit" ends like the others.
constexpr const char* Legend =
    "F2\\Save\\F3\\Load\\F7\\Formula\\F8\\AutoCalc\\F9\\Recalc\\F10\\Menu\\Ins\\Block\\Alt-X\\Exit";

TEST(ShowErrorTest, WaitsForEscAloneAndPutsTheRowBack) {
  ScriptedConsole console;
  DrawLegend(Legend);
  const VirtualScreen before = console.screen();
  console.PushKeys({Key::Enter, 'a', Key::F1, Key::Up, Key::Esc, 'z'});
  std::string shown;
  uint8_t attribute = 0;
  EXPECT_TRUE(console.Run([&] {
    ShowError("Disk full");
    // ShowError has already put the legend back in the buffer here, but nothing has presented it
    // since, so the terminal still holds the error line.
    shown = console.terminal().presented().RowText(25);
    attribute = console.terminal().presented().Cell(1, 25).attribute;
  }));
  EXPECT_EQ(console.KeysLeft(), 1u);  // only the keys up to ESC were taken
  EXPECT_EQ(console.Bells(), 1);
  EXPECT_EQ(console.screen().cells(), before.cells());
  // What the user saw while it waited: the text centred in 79 positions, in colour 13.
  const std::string text = "Disk full. Press ESC.";
  // The text has 21 characters: 79 - 21 leaves 58, so 29 blanks on each side, and column 80 adds
  // the thirtieth on the right.
  EXPECT_EQ(shown, std::string(29, ' ') + text + std::string(30, ' '));
  EXPECT_EQ(attribute, Colour(ColourEntry::ErrorLine));
}

TEST(ShowErrorTest, ALongMessageIsCutToLeaveTheLastColumn) {
  for (int columns : {80, 132}) {
    ScriptedConsole console(25, columns);
    // Marks the last column, which the error line must blank while it waits and restore after ESC.
    WriteAt("#", columns, 25, 0x0F);
    console.PushKeys({Key::Esc});
    const std::string message(200, 'm');
    console.Run([&] { ShowError(message); });
    // The bottom row as presented while it waited.
    EXPECT_EQ(console.terminal().presented().RowText(25), std::string(columns - 1, 'm') + " ")
        << columns;
    EXPECT_EQ(console.CharAt(columns, 25), '#');  // put back afterwards
  }
}

TEST(ShowErrorTest, KeysRunningOutLeaveTheRowToTheCaller) {
  ScriptedConsole console;
  // 'x' is discarded and the next read finds no key left, which ends Run with false instead of
  // waiting forever.
  console.PushKeys({'x'});
  EXPECT_FALSE(console.Run([] { ShowError("Cannot open file"); }));
}

TEST(ProgressTest, ShowsAtOnceWhenTheCommandHasWorkedAWhileAndClears) {
  ScriptedConsole console;
  WriteAt("old prompt text", 1, 24, 0x0A);
  // Exactly the delay counts as due, since only a smaller time is held back.
  console.terminal().Advance(ProgressDelayMs);
  const int presents = console.terminal().presents();
  ShowProgress("Saving spreadsheet");
  EXPECT_EQ(console.terminal().presents(), presents + 1);
  EXPECT_EQ(console.terminal().presented().RowText(24),
            "Saving spreadsheet..." + std::string(59, ' '));
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Progress));
  EXPECT_EQ(console.AttrAt(80, 24), Colour(ColourEntry::Progress));
  ClearProgress();
  EXPECT_EQ(console.RowText(24), std::string(80, ' '));
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Progress));
}

TEST(ProgressTest, AFastCommandsMessageIsNeverSent) {
  ScriptedConsole console;
  const int presents = console.terminal().presents();
  ShowProgress("Deleting block");
  EXPECT_EQ(console.RowText(24).substr(0, 17), "Deleting block...");
  // The clock is looked at every 64 ticks, so 1000 ticks give 15 looks, all finding no time
  // passed.
  for (int i = 0; i < 1000; ++i) ProgressTick();
  ClearProgress();
  // Once cleared, the message stays unsent however long the command goes on.
  console.terminal().Advance(10 * ProgressDelayMs);
  for (int i = 0; i < 1000; ++i) ProgressTick();
  EXPECT_EQ(console.terminal().presents(), presents);
}

TEST(ProgressTest, SentByATickOnceTheCommandHasWorkedAWhile) {
  ScriptedConsole console;
  const int presents = console.terminal().presents();
  console.terminal().Advance(ProgressDelayMs / 2);
  ShowProgress("Recalculating cell values");
  for (int i = 0; i < 1000; ++i) ProgressTick();
  EXPECT_EQ(console.terminal().presents(), presents);
  console.terminal().Advance(ProgressDelayMs / 2);
  // The earlier 1000 ticks left a count of 40, so the 24th tick here looks, finds 50 + 50 ms and
  // presents; pending is then false and the other ticks return early.
  for (int i = 0; i < 1000; ++i) ProgressTick();
  EXPECT_EQ(console.terminal().presents(), presents + 1);  // once, not at every tick
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 28),
            "Recalculating cell values...");
}

TEST(DrawLegendTest, PairsOfKeyAndDescription) {
  ScriptedConsole console;
  DrawLegend(Legend);
  const std::string row = console.RowText(25);
  EXPECT_EQ(row,
            " F2-Save F3-Load F7-Formula F8-AutoCalc F9-Recalc F10-Menu Ins-Block Alt-X-Exit ");
  EXPECT_EQ(row.find_last_not_of(' '), 78u);  // 79 positions used
  // Key names in colour 22, the rest of the row in colour 23.
  const std::string attrs = [&] {
    std::string a;
    for (int x = 1; x <= 80; ++x)
      a += console.AttrAt(x, 25) == Colour(ColourEntry::LegendKey) ? 'k' : '-';
    return a;
  }();
  EXPECT_EQ(attrs,
            "-kk------kk------kk---------kk----------kk--------kkk------kkk-------kkkkk------");
  // The map above shows every colour but the key colour as '-', so this proves those cells have
  // the legend text colour.
  for (int x = 1; x <= 80; ++x) {
    const uint8_t a = console.AttrAt(x, 25);
    EXPECT_TRUE(a == Colour(ColourEntry::LegendKey) || a == Colour(ColourEntry::LegendText)) << x;
  }
}

TEST(DrawLegendTest, AnEmptyDescriptionShowsTheHyphenAlone) {
  ScriptedConsole console;
  DrawLegend("F1\\\\Esc\\Quit");
  EXPECT_EQ(console.RowText(25).substr(0, 14), " F1- Esc-Quit ");
  // Here the text runs out after the key, and the missing description is drawn like an empty one.
  DrawLegend("F1");
  EXPECT_EQ(console.RowText(25).substr(0, 5), " F1- ");
}

TEST(BeepTest, RingsTheBell) {
  ScriptedConsole console;
  Beep();
  Beep();
  EXPECT_EQ(console.Bells(), 2);
}

}  // namespace
}  // namespace quorex
