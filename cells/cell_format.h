// Display formats: the one-byte CellFormat, the text of a number (DecimalText, ValueText)
// and the fitting of a text into a grid column by its justification.
//
// A CellFormat is a plain value: decimals in bits 0-3, justify in bits 4-5 (0 left,
// 1 centre, 2 right, 3 a date or time), the " $ " prefix in bit 6 and thousands separators in
// bit 7. With justify 3 the low bits choose the DateStyle (cells/date_serial.h) in which a
// number shows as a date or time, left-justified as a reader that knows no dates shows such a
// cell; 3 with a style number past the last one (only from a damaged file) shows the number
// left-justified as before.
#pragma once

#include <cstdint>
#include <string>

#include "base/fixed_text.h"
#include <string_view>

#include "base/real.h"

namespace quorex {

enum Justification : uint8_t {
  JustifyLeft = 0,
  JustifyCentre = 1,
  JustifyRight = 2,
  JustifyDate = 3
};

struct CellFormat {
  uint8_t byte = 0;

  constexpr CellFormat() = default;
  constexpr explicit CellFormat(uint8_t byte) : byte(byte) {}
  // justify * 16 + decimals + 64 when dollar + 128 when commas.
  static constexpr CellFormat Of(int decimals, int justify, bool dollar, bool commas) {
    return CellFormat(static_cast<uint8_t>((decimals & 15) | (justify & 3) << 4 |
                                           (dollar ? 64 : 0) | (commas ? 128 : 0)));
  }

  constexpr int decimals() const { return byte & 15; }
  constexpr int justify() const { return (byte >> 4) & 3; }
  constexpr bool dollar() const { return (byte & 64) != 0; }
  constexpr bool commas() const { return (byte & 128) != 0; }
  // A date or time format: justify 3 with a known style in the low bits.
  constexpr bool isDate() const { return justify() == JustifyDate && decimals() < 7; }
  // The date format of a style (0 to 6, the order of DateStyle).
  static constexpr CellFormat Date(int style) {
    return CellFormat(static_cast<uint8_t>(JustifyDate << 4 | (style & 15)));
  }

  friend constexpr bool operator==(CellFormat, CellFormat) = default;
};

// The default format of a number: 4 decimals, right-justified.
inline constexpr CellFormat NumberFormat{0x24};
// The format of an error value in the grid: centred.
inline constexpr CellFormat ErrorFormat{0x10};
// The prefix a dollar format puts in front of a number in its own column.
inline constexpr std::string_view DollarPrefix = " $ ";

// The value in fixed-point notation with exactly d (0 to 15) digits after the point, the
// exact binary value rounded to d decimals; no point when d is 0; "-" in front of negative
// values (not of a value that rounds to zero); no blanks. A value whose fixed-point text
// would pass 255 characters is written as a mantissa of 21 significant digits with an E
// exponent ("1.23456789012345678901E+300"), which reads back as the same value. Asks for no
// memory (the text lives in the FixedText).
FixedText DecimalText(Real value, int d);

// DecimalText with the format's decimals, with "," between groups of three integer digits
// when the format has commas (never between the "-" and the first digit). Without the
// " $ " prefix. For a date format: the date or time in its style (a number that is no date,
// before the year 1 or after 9999, shows as its whole number).
std::string ValueText(Real value, CellFormat format);

// The text fitted into exactly `width` characters by a justification: left (cut, blanks
// after), centre, or right (cut to its first width characters, blanks before). Justification
// 3 shows left.
std::string JustifyText(std::string_view text, int width, int justify);

}  // namespace quorex
