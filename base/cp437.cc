#include "base/cp437.h"

#include <string_view>

namespace quorex {

namespace {

// The glyph of every byte, 16 to a line.
constexpr std::u32string_view glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// One character too few or too many would shift the entries after it; the exact size also keeps
// every uint8_t index in range.
static_assert(glyphs.size() == 256);

// The ASCII stand-in of every byte, 16 to a line.
constexpr std::string_view standIns =
    " oov*+^*#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(standIns.size() == 256);

}  // namespace

char32_t Cp437Glyph(uint8_t byte) { return glyphs[byte]; }

char Cp437Ascii(uint8_t byte) { return standIns[byte]; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    // One, two or three bytes carry 7, 11 or 16 bits: é (U+00E9) becomes C3 A9.
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int Cp437OfCodePoint(char32_t codePoint) {
  // Codes below 128 skip the table, so the glyphs of control codes have no way back: ► is byte
  // 16's glyph, yet gives -1.
  if (codePoint < 128) return static_cast<int>(codePoint);
  for (int byte = 128; byte < 256; ++byte) {
    if (glyphs[byte] == codePoint) return byte;
  }
  return -1;
}

}  // namespace quorex
