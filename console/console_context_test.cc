#include "console/console_context.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/memory.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/test_scripted_terminal.h"

namespace quorex {
namespace {

// A clock that moves only when told.
class HandClock : public Clock {
 public:
  int64_t Milliseconds() override { return now; }
  int64_t now = 1000;
};

void CountingHandler(std::size_t) {}
void OtherHandler(std::size_t) {}

// A context is current while it lives, innermost first; each has its own screen and terminal,
// and its end brings back the context and the allocation-failure handler from before it.
TEST(ConsoleContextTest, ContextsNestAndPutBackWhatTheyReplaced) {
  ASSERT_EQ(CurrentConsole(), nullptr);
  const AllocFailHandler before = SetAllocFailHandler(OtherHandler);
  {
    ScriptedTerminal outerTerminal(25, 80, ColourMode::Colour);
    ConsoleContext outer(outerTerminal);
    EXPECT_EQ(CurrentConsole(), &outer);
    EXPECT_EQ(&ScreenState(), &outer.screen());
    EXPECT_EQ(SetAllocFailHandler(OtherHandler), OtherHandler);  // none given: left as it was
    {
      ScriptedTerminal innerTerminal(30, 100, ColourMode::Monochrome);
      ConsoleContext inner(innerTerminal, ConsoleOptions{.allocFailHandler = CountingHandler});
      EXPECT_EQ(CurrentConsole(), &inner);
      EXPECT_EQ(ActiveTerminal(), &innerTerminal);
      EXPECT_EQ(ScreenState().columns, 100);
      EXPECT_EQ(ScreenState().adapter, 0);
      EXPECT_EQ(outer.screen().columns, 80);
      const AllocFailHandler installed = SetAllocFailHandler(CountingHandler);
      EXPECT_EQ(installed, CountingHandler);
    }
    EXPECT_EQ(CurrentConsole(), &outer);
    EXPECT_EQ(ActiveTerminal(), &outerTerminal);
    EXPECT_EQ(SetAllocFailHandler(OtherHandler), OtherHandler);
  }
  EXPECT_EQ(CurrentConsole(), nullptr);
  EXPECT_EQ(ActiveTerminal(), nullptr);
  SetAllocFailHandler(before);
}

// The keyboard times the work since the last key by the context's clock, and a new context's
// keyboard starts empty with its own timing.
TEST(ConsoleContextTest, TheWorkIsTimedByTheContextsClock) {
  ScriptedTerminal terminal(25, 80, ColourMode::Colour);
  HandClock clock;
  {
    ConsoleContext console(terminal,
                           ConsoleOptions{.clock = &clock, .allocFailHandler = std::nullopt});
    EXPECT_EQ(&console.clock(), &clock);
    EXPECT_EQ(BusyMilliseconds(), 0);
    clock.now += LongCommandMs;
    EXPECT_EQ(BusyMilliseconds(), LongCommandMs);
    terminal.PushKeys({'x'});
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_EQ(BusyMilliseconds(), 0);
    clock.now += 7;
    EXPECT_EQ(BusyMilliseconds(), 7);
  }
  ConsoleContext again(terminal, ConsoleOptions{.clock = &clock, .allocFailHandler = std::nullopt});
  EXPECT_EQ(BusyMilliseconds(), 0);
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace quorex
