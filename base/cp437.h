// The character set of the screen: every character byte is a code page 437 character. This
// pair holds its glyphs in Unicode (box drawing, accented letters, and the symbols that the
// control codes 1-31 and 127 show as) and plain ASCII stand-ins for terminals whose locale is
// not UTF-8, and maps typed Unicode characters back to their byte.
#pragma once

#include <cstdint>
#include <string>

namespace quorex {

// The Unicode code point the byte shows as (byte 0 shows as a blank).
char32_t Cp437Glyph(uint8_t byte);

// A printable ASCII character that stands in for the byte's glyph (' ' to '~').
char Cp437Ascii(uint8_t byte);

// The byte a typed character stands for: code points below 128 give themselves, others the
// byte 128-255 whose glyph they are; -1 when the character has none.
int Cp437OfCodePoint(char32_t codePoint);

// Appends the UTF-8 form of a code point below U+10000 (every glyph of the set is one).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace quorex
