#include "console/overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/keys.h"
#include "console/message_line.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

TEST(OverlayTest, RedrawsTheShownOnesOldestFirst) {
  ScriptedConsole console;
  std::string drawn;
  {
    const ScopedOverlay menu([&] { drawn += "menu "; });
    std::optional<ScopedOverlay<std::function<void()>>> prompt;
    prompt.emplace([&] { drawn += "prompt "; });
    {
      const ScopedOverlay error([&] { drawn += "error "; });
      RedrawOverlays();
      EXPECT_EQ(drawn, "menu prompt error ");
    }
    drawn.clear();
    RedrawOverlays();
    EXPECT_EQ(drawn, "menu prompt ");
    // One hidden out of the middle of the list leaves the others in their order.
    const ScopedOverlay editor([&] { drawn += "editor "; });
    prompt.reset();
    drawn.clear();
    RedrawOverlays();
    EXPECT_EQ(drawn, "menu editor ");
  }
  drawn.clear();
  RedrawOverlays();
  EXPECT_EQ(drawn, "");
}

TEST(OverlayTest, ShowAndHideTwiceChangeNothingMore) {
  ScriptedConsole console;
  int calls = 0;
  Overlay overlay;
  EXPECT_FALSE(overlay.shown());
  overlay.Hide();
  const Overlay::RedrawProc count = [](void* n) { ++*static_cast<int*>(n); };
  overlay.Show(count, &calls);
  overlay.Show(count, &calls);
  RedrawOverlays();
  EXPECT_EQ(calls, 1);
  overlay.Hide();
  overlay.Hide();
  RedrawOverlays();
  EXPECT_EQ(calls, 1);
}

// Each console redraws the overlays shown on it: a console made inside another (a second
// program's screen in a test) has none of the outer one's, and the outer one's are there again
// after it, also when one of them was hidden meanwhile.
TEST(OverlayTest, EachConsoleRedrawsItsOwn) {
  std::string drawn;
  ScriptedConsole outer;
  std::optional<ScopedOverlay<std::function<void()>>> menu;
  menu.emplace([&] { drawn += "menu "; });
  const ScopedOverlay prompt([&] { drawn += "prompt "; });
  {
    ScriptedConsole inner;
    const ScopedOverlay question([&] { drawn += "question "; });
    menu.reset();
    RedrawOverlays();
    EXPECT_EQ(drawn, "question ");
  }
  drawn.clear();
  RedrawOverlays();
  EXPECT_EQ(drawn, "prompt ");
}

// A resize handler standing in for the application's: the whole screen redrawn for the new
// size (here a legend alone), then the overlays.
void RedrawForNewSize() {
  ScreenArea screen;
  screen.Init(1, 1, ScreenState().columns, ScreenState().rows, Colour(ColourEntry::Normal));
  screen.Clear();
  DrawLegend("F1\\Help");
  RedrawOverlays();
}

TEST(OverlayTest, TheErrorLineMovesToTheNewBottomRowAndPutsTheNewLegendBack) {
  ScriptedConsole console(30, 80);
  SetResizeHandler(RedrawForNewSize);
  DrawLegend("F1\\Help");
  console.PushKeys({'x'});
  console.PushResize(40, 80);
  console.PushKeys({Key::Enter});
  EXPECT_FALSE(console.Run([] { ShowError("Disk full"); }));
  EXPECT_NE(console.RowText(40).find("Disk full. Press ESC."), std::string::npos);
  EXPECT_EQ(console.AttrAt(1, 40), Colour(ColourEntry::ErrorLine));
  // Shown on 40 rows, ended on 30.
  console.PushResize(30, 80);
  console.PushKeys({Key::Esc});
  EXPECT_TRUE(console.Run([] { ShowError("Disk full"); }));
  EXPECT_EQ(console.RowText(30).substr(0, 8), " F1-Help");
  EXPECT_EQ(console.AttrAt(1, 30), Colour(ColourEntry::LegendText));
}

}  // namespace
}  // namespace quorex
