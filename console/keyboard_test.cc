#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

TEST(GetKeyTest, CodesAndUpperCase) {
  ScriptedConsole console;
  console.PushKeys({Key::F1, 'a', 'a', 'z', '{', 0x82, Key::Left});
  console.Run([] {
    EXPECT_EQ(GetKey(), 0x3B00);
    EXPECT_EQ(GetKey(), 0x0061);
    EXPECT_EQ(GetKeyUpper(), 0x0041);
    EXPECT_EQ(GetKeyUpper(), 'Z');
    EXPECT_EQ(GetKeyUpper(), '{');
    EXPECT_EQ(GetKeyUpper(), 0x82);  // above 126: unchanged
    EXPECT_EQ(GetKeyUpper(), Key::Left);
  });
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST(GetKeyTest, PresentsBeforeEveryRead) {
  ScriptedConsole console;
  console.PushKeys({'a', 'b'});
  console.Run([&] {
    WriteAt("first", 1, 1, 0x0F);
    GetKey();
    EXPECT_EQ(console.terminal().presented().RowText(1).substr(0, 5), "first");
    WriteAt("second", 1, 1, 0x0F);
    GetKey();
    EXPECT_EQ(console.terminal().presented().RowText(1).substr(0, 6), "second");
  });
  EXPECT_EQ(console.terminal().lastCellsSent(), 6u);  // only the changed cells
}

TEST(GetKeyTest, RunningOutOfKeysEndsTheRun) {
  ScriptedConsole console;
  console.PushKeys({'a'});
  int read = 0;
  EXPECT_FALSE(console.Run([&] {
    for (;;) {
      GetKey();
      ++read;
    }
  }));
  EXPECT_EQ(read, 1);
}

TEST(WaitForKeyInTest, SkipsKeysOutsideTheSet) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    const char* set;
    uint8_t result;
    std::size_t left;
  };
  const Case cases[] = {
      {{'y'}, "YN", 'Y', 0},
      {{Key::Enter, Key::Up, Key::F1, 'x', 'n', 'y'}, "YN", 'N', 1},
      {{Key::Left, Key::Esc, 'y'}, "YN", 27, 1},
      {{'q', Key::F2}, std::string_view("\0", 1).data(), 0, 0},  // 0 in the set: extended keys
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.terminal().PushKeys(c.keys);
    uint8_t result = 255;
    const std::string_view set(c.set, c.result == 0 ? 1 : std::char_traits<char>::length(c.set));
    EXPECT_TRUE(console.Run([&] { result = WaitForKeyIn(set); }));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(console.KeysLeft(), c.left);
  }
}

TEST(FlushKeysTest, DiscardsTypedAheadKeysOnly) {
  ScriptedConsole console;
  console.PushTypeAhead({'a', 'b'});
  console.PushKeys({'c'});
  EXPECT_TRUE(KeyPressed());
  FlushKeys();
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(console.KeysLeft(), 1u);
  FlushKeys();  // nothing waiting: returns at once
  console.Run([] { EXPECT_EQ(GetKey(), 'c'); });
}

// A mouse report's event and a paste's text travel with their keys through the keys read
// ahead: each is the one of the key just read.
TEST(GetKeyTest, MouseEventsAndPastesStayWithTheirKeys) {
  ScriptedConsole console;
  const MouseEvent press{MouseAction::Press, MouseButton::Left, 3, 4};
  const MouseEvent release{MouseAction::Release, MouseButton::Left, 3, 4};
  console.PushKeys({'a'});
  console.terminal().PushMouse(press, true);
  console.terminal().PushPaste("one", true);
  console.terminal().PushMouse(release, true);
  console.terminal().PushPaste("two", true);
  console.Run([&] {
    EXPECT_EQ(GetKey(), 'a');  // the rest was waiting: read ahead
    EXPECT_EQ(GetKey(), Key::Mouse);
    EXPECT_EQ(LastMouseEvent(), press);
    EXPECT_EQ(GetKey(), Key::Paste);
    EXPECT_EQ(GetKey(), Key::Mouse);
    EXPECT_EQ(LastMouseEvent(), release);
    EXPECT_EQ(GetKey(), Key::Paste);
    EXPECT_EQ(TakePastedText(), "two");
    EXPECT_EQ(TakePastedText(), "");
  });
}

TEST(FlushKeysTest, AlsoEmptiesTheKeysReadAhead) {
  ScriptedConsole console;
  console.PushKeys({'a'});
  console.PushTypeAhead({'b', 'c'});
  console.PushKeys({'d'});
  console.Run([] {
    EXPECT_EQ(GetKey(), 'a');  // b and c were waiting: read ahead into the keyboard's buffer
    EXPECT_TRUE(KeyPressed());
    FlushKeys();
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(GetKey(), 'd');
  });
}

// The work between two key reads decides what happens to the keys that arrived meanwhile:
// after a long stretch (LongCommandMs) they are discarded, otherwise read in order. Keys typed
// before the stretch began are always read.
TEST(TypedAheadTest, KeysArrivingDuringLongWorkAreDiscarded) {
  struct Case {
    int64_t workMs;
    const char* read;  // the keys read after the work
  };
  const Case cases[] = {
      {0, "bxyz"},
      {LongCommandMs - 1, "bxyz"},
      {LongCommandMs, "bz"},
      {10 * LongCommandMs, "bz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workMs);
    ScriptedConsole console;
    console.PushKeys({'a'});
    console.PushTypeAhead({'b'});                              // typed before the work
    console.terminal().PushKeysAt(1, {'x', 'y'});              // typed while it runs
    console.terminal().PushKeysAt(20 * LongCommandMs, {'z'});  // typed after it
    std::string read;
    EXPECT_FALSE(console.Run([&] {
      EXPECT_EQ(GetKey(), 'a');
      console.terminal().Advance(c.workMs);
      for (;;) read += static_cast<char>(GetKey());
    }));
    EXPECT_EQ(read, c.read);
  }
}

TEST(TypedAheadTest, EveryKeyReadStartsTheTimingAgain) {
  ScriptedConsole console;
  console.PushKeys({'a', 'b'});
  console.terminal().PushKeysAt(1000, {'c'});
  console.Run([&] {
    GetKey();
    console.terminal().Advance(LongCommandMs - 1);
    EXPECT_EQ(BusyMilliseconds(), LongCommandMs - 1);
    GetKey();
    EXPECT_EQ(BusyMilliseconds(), 0);
    GetKey();  // waiting for c is not work
    EXPECT_EQ(BusyMilliseconds(), 0);
  });
}

}  // namespace
}  // namespace quorex
