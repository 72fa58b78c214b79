/*
 * Checks the naming of sample codes from each form, then the round trip over the nonzero 16-bit
 * codes.
 */
#include "console/key_names.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(KeyNamesTest, NamesOfTheProgramsKeys) {
  EXPECT_EQ(KeyName(Key::F1), "F1");
  EXPECT_EQ(KeyName(Key::AltX), "Alt-X");
  EXPECT_EQ(KeyName(Key::CtrlRight), "Ctrl-Right");
  EXPECT_EQ(KeyName(Key::ShiftTab), "Shift-Tab");
  EXPECT_EQ(KeyName(Key::AltF3), "Alt-F3");
  EXPECT_EQ(KeyName('a'), "a");
  EXPECT_EQ(KeyName(Key::CtrlC), "Ctrl-C");
  EXPECT_EQ(KeyName(0x0300), "0300h");
}

TEST(KeyNamesTest, EveryCodeRoundTrips) {
  // Starts at 1 because KeyOfName also answers 0 for failure. A 16-bit counter would wrap from
  // 0xFFFF to 0 and never end the loop.
  for (unsigned code = 1; code <= 0xFFFF; ++code) {
    const KeyCode key = static_cast<KeyCode>(code);
    ASSERT_EQ(KeyOfName(KeyName(key)), key) << KeyName(key);
  }
  EXPECT_EQ(KeyOfName("F13"), 0);
  EXPECT_EQ(KeyOfName(""), 0);
}

}  // namespace
}  // namespace quorex
