/*
 * Checks Terminfo against the system's terminfo database, so the xterm-256color and vt100 entries
 * must be installed there. The first supplies exact sequences, flags and numbers, the second
 * padding marks and absent colours, and a made-up type covers the failed load.
 */
#include "console/curses_terminfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

namespace quorex {
namespace {

// Each enum entry reads the capability of its own name: a name table out of step with the
// enum would hand the painter the wrong sequences.
TEST(TerminfoTest, EntriesReadTheirOwnCapabilities) {
  const std::optional<Terminfo> t = Terminfo::Load("xterm-256color", STDOUT_FILENO);
  // An ASSERT, since every check below dereferences t.
  ASSERT_TRUE(t.has_value());
  struct Case {
    Capability capability;
    const char* text;
  };
  const Case cases[] = {
      {Capability::Bold, "\033[1m"},
      {Capability::Blink, "\033[5m"},
      {Capability::Reverse, "\033[7m"},
      {Capability::HideCursor, "\033[?25l"},
      {Capability::ClearScreen, "\033[H\033[2J"},
      {Capability::Bell, "\a"},
      {Capability::ScrollUp, "\n"},
      {Capability::ScrollDown, "\033M"},
  };
  for (const Case& c : cases) {
    // The enum's number is printed on failure to show which entry is out of step.
    EXPECT_EQ((*t)[c.capability], c.text) << static_cast<int>(c.capability);
  }
  // The capability itself adds one to both parameters, so row 1, column 2 counted from 0 is sent
  // as 2;3. The scroll region below shifts likewise, from 0 and 9 to 1;10.
  EXPECT_EQ(WithParameters((*t)[Capability::MoveTo], 1, 2), "\033[2;3H");
  EXPECT_EQ(WithParameters((*t)[Capability::MoveRight], 4), "\033[4C");
  EXPECT_EQ(WithParameters((*t)[Capability::ScrollRegion], 0, 9), "\033[1;10r");
  EXPECT_EQ(WithParameters((*t)[Capability::ScrollUpBy], 2), "\033[2S");
  EXPECT_EQ(WithParameters((*t)[Capability::ScrollDownBy], 3), "\033[3T");
  EXPECT_TRUE(t->flag(TerminfoFlag::AutoMargin));
  EXPECT_TRUE(t->flag(TerminfoFlag::LateWrap));
  EXPECT_EQ(t->number(TerminfoNumber::Colours), 256);
  EXPECT_EQ(t->number(TerminfoNumber::Lines), 24);
  EXPECT_EQ(t->number(TerminfoNumber::Columns), 80);
  EXPECT_EQ(t->colourCount(), 256);
  const auto f1 = std::find_if(t->keys().begin(), t->keys().end(),
                               [](const TerminfoKey& k) { return k.key == Key::F1; });
  // Stops the test if F1 was not listed, before f1 is dereferenced.
  ASSERT_NE(f1, t->keys().end());
  EXPECT_EQ(f1->sequence, "\033OP");
}

TEST(TerminfoTest, PaddingIsDroppedAndMissingCapabilitiesAreEmpty) {
  const std::optional<Terminfo> t = Terminfo::Load("vt100", STDOUT_FILENO);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ((*t)[Capability::Bold], "\033[1m");  // "\E[1m$<2>" in the description
  EXPECT_EQ((*t)[Capability::MoveTo].find("$<"), std::string::npos);
  // vt100 has no colour capabilities, so the lookup is empty and colourCount takes its early
  // return of 0.
  EXPECT_TRUE((*t)[Capability::SetForeground].empty());
  EXPECT_EQ(t->colourCount(), 0);
}

// Load must return an empty optional here, not end the process.
TEST(TerminfoTest, UnknownTypeGivesNothing) {
  EXPECT_FALSE(Terminfo::Load("no-such-terminal-type", STDOUT_FILENO).has_value());
}

}  // namespace
}  // namespace quorex
