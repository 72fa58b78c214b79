#include "base/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorex {
namespace {

TEST(Cp437Text, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8;
  AppendUtf8OfCp437(utf8, all);
  uint32_t unmapped = 0;
  EXPECT_EQ(Cp437OfUtf8(utf8, unmapped), all);
  EXPECT_EQ(unmapped, 0u);
}

TEST(Cp437Text, GlyphsAboveAsciiBecomeTheirUtf8) {
  std::string utf8;
  AppendUtf8OfCp437(utf8, "caf\x82 \xC4\xB3 \x9C");
  EXPECT_EQ(utf8, "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x82 \xC2\xA3");  // café ─│ £
}

TEST(Cp437Text, CharactersWithoutAFormBecomeQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp437;
    uint32_t unmapped;
  } cases[] = {
      {"\xE2\x82\xAC"
       "5",
       "?5", 1},                         // € has no code page 437 form
      {"\xCE\xB1\xCE\xB2", "\xE0?", 1},  // α is there, β is not (ß is)
      {"\xF0\x9F\x98\x80", "?", 1},      // a four-byte character
      {"a\xFF"
       "b\xC3",
       "a?b?", 2},                 // bytes that are no UTF-8
      {"\xC0\xAF", "??", 2},       // an overlong form
      {"\xED\xA0\x80", "???", 3},  // a surrogate
  };
  for (const auto& c : cases) {
    uint32_t unmapped = 0;
    EXPECT_EQ(Cp437OfUtf8(c.utf8, unmapped), c.cp437) << c.utf8;
    EXPECT_EQ(unmapped, c.unmapped) << c.utf8;
  }
}

}  // namespace
}  // namespace quorex
