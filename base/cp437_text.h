// Texts between the sheet's character set (code page 437 bytes) and UTF-8, for CSV. Bytes
// below 128 are the same in both (control characters included, so that a line end inside a
// label survives a round trip); bytes 128 to 255 become the UTF-8 form of their glyph
// (base/cp437.h), and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorex {

// Appends the UTF-8 form of a code page 437 text.
void AppendUtf8OfCp437(std::string& out, std::string_view cp437);

// The code page 437 form of a UTF-8 text. A character with no code page 437 form, and each
// byte that is not part of well-formed UTF-8, becomes '?' and is counted in `unmapped`.
std::string Cp437OfUtf8(std::string_view utf8, uint32_t& unmapped);

}  // namespace quorex
