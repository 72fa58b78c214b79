/*
 * Both directions pass ASCII bytes through untouched and go through the glyph table for the rest.
 * Reading UTF-8 first decodes a whole character, then looks up its byte; a failure of either step
 * yields one '?' and one count.
 */
#include "base/cp437_text.h"

#include "base/cp437.h"

namespace quorex {
namespace {

// Decodes the well-formed UTF-8 character at text[i] (no overlong forms, no surrogates, at
// most U+10FFFF) into c and returns its length; 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t first = byte(i);
  std::size_t length;
  char32_t min;
  if (first < 0x80) {
    c = first;
    return 1;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, c = first & 0x1F, min = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, c = first & 0x0F, min = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, c = first & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, so a character cut off by the end of the text is never read past it.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  // The smallest value for each length rejects overlong forms: C0 AF decodes to 0x2F, below 0x80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void AppendUtf8OfCp437(std::string& out, std::string_view cp437) {
  for (const char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437Glyph(b));
    }
  }
}

std::string Cp437OfUtf8(std::string_view utf8, uint32_t& unmapped) {
  std::string out;
  // Each step takes at least one byte and adds exactly one, so this is enough.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (static_cast<uint8_t>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(utf8, i, c);
    const int byte = length == 0 ? -1 : Cp437OfCodePoint(c);
    if (byte < 0) {
      out += '?';
      ++unmapped;
    } else {
      out += static_cast<char>(byte);
    }
    // After a malformed start only one byte is skipped, so C3 followed by 'A' gives "?A" and keeps
    // the letter.
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace quorex
