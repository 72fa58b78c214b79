#include "base/cp437.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(Cp437Test, GlyphsOfTheBytesTheProgramDraws) {
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(4), U'♦');
  EXPECT_EQ(Cp437Glyph(16), U'►');
  EXPECT_EQ(Cp437Glyph(17), U'◄');
  EXPECT_EQ(Cp437Glyph('A'), U'A');
  EXPECT_EQ(Cp437Glyph(127), U'⌂');
  EXPECT_EQ(Cp437Glyph(0x82), U'é');
  EXPECT_EQ(Cp437Glyph(0xC4), U'─');
  EXPECT_EQ(Cp437Glyph(0xDB), U'█');
  EXPECT_EQ(Cp437Glyph(0xFF), U'\u00A0');
}

TEST(Cp437Test, StandInsArePrintableAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = Cp437Ascii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(c >= ' ' && c <= '~') << byte;
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(c, byte);
    }
  }
  EXPECT_EQ(Cp437Ascii(16), '>');
  EXPECT_EQ(Cp437Ascii(0xC4), '-');
}

TEST(Cp437Test, TypedCharactersMapBack) {
  // The loop also fails if two upper bytes share a glyph, since the search returns the lower one.
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(Cp437OfCodePoint(Cp437Glyph(static_cast<uint8_t>(byte))), byte);
  }
  EXPECT_EQ(Cp437OfCodePoint(U'x'), 'x');
  EXPECT_EQ(Cp437OfCodePoint(U'€'), -1);
}

}  // namespace
}  // namespace quorex
