#include "console/test_scripted_terminal.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

TEST(ScriptedTerminalTest, CountsPresentsAndChangedCells) {
  ScriptedTerminal terminal(25, 80);
  VirtualScreen screen(25, 80);
  terminal.Present(screen);
  EXPECT_EQ(terminal.lastCellsSent(), 2000u);  // the first present sends everything
  screen.SetCell(3, 4, ScreenCell{'x', 0x1F});
  screen.SetCell(5, 4, ScreenCell{' ', 0x07});  // unchanged
  terminal.Present(screen);
  EXPECT_EQ(terminal.lastCellsSent(), 1u);
  screen.Resize(30, 80);
  terminal.Present(screen);
  EXPECT_EQ(terminal.lastCellsSent(), 2400u);
  EXPECT_EQ(terminal.presents(), 3);
  EXPECT_EQ(terminal.cellsSent(), 4401u);
  EXPECT_EQ(terminal.presented().Cell(3, 4).character, 'x');
}

TEST(ScriptedTerminalTest, KeysThenTheEnd) {
  ScriptedTerminal terminal;
  terminal.PushText("ab");
  terminal.PushResize(30, 90);
  terminal.PushKeys({Key::F1});
  EXPECT_FALSE(terminal.KeyWaiting());  // scripted keys are not typed ahead
  EXPECT_EQ(terminal.ReadKey(), std::optional<KeyCode>('a'));
  EXPECT_EQ(terminal.ReadKey(), std::optional<KeyCode>('b'));
  EXPECT_EQ(terminal.ReadKey(), std::nullopt);
  EXPECT_EQ(terminal.Size().rows, 30);
  EXPECT_EQ(terminal.ReadKey(), std::optional<KeyCode>(Key::F1));
  EXPECT_THROW(terminal.ReadKey(), ScriptEnded);
}

// A console made inside another is the current one while it lives, with a state of its own;
// when it ends the outer one is current again, as it was. With none left, none is installed.
TEST(ScriptedConsoleTest, PutsBackWhatItChanged) {
  EXPECT_EQ(CurrentConsole(), nullptr);
  EXPECT_EQ(ActiveTerminal(), nullptr);
  {
    ScriptedConsole outer;
    Terminal* const before = ActiveTerminal();
    EXPECT_EQ(before, &outer.terminal());
    const ScreenInfo info = ScreenState();
    const uint8_t error = Colour(ColourEntry::ErrorLine);
    {
      ScriptedConsole console(40, 100, ColourMode::Monochrome);
      EXPECT_EQ(ActiveTerminal(), &console.terminal());
      EXPECT_EQ(ScreenState().columns, 100);
      WriteAt("changed", 1, 1, 0x70);
      SetResizeHandler(+[] {});
    }
    EXPECT_EQ(ActiveTerminal(), before);
    EXPECT_EQ(ScreenState().rows, info.rows);
    EXPECT_EQ(ScreenState().columns, info.columns);
    EXPECT_EQ(ScreenState().adapter, info.adapter);
    EXPECT_EQ(Colour(ColourEntry::ErrorLine), error);
    EXPECT_EQ(SetResizeHandler(nullptr), nullptr);
    EXPECT_EQ(ScreenBuffer().RowText(1).find("changed"), std::string::npos);
  }
  EXPECT_EQ(CurrentConsole(), nullptr);
}

}  // namespace
}  // namespace quorex
