#include "cells/cell_format.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "base/text_conv.h"
#include "cells/date_serial.h"

namespace quorex {
namespace {

constexpr int MaxText = 255;

// True when the text holds no digit other than 0.
bool AllZero(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= '1' && *text <= '9') return false;
  }
  return true;
}

// The value as a mantissa of 21 significant digits and an E exponent: every bit of the value
// survives, in at most 30 characters.
FixedText ExponentText(Real value) {
  char text[64];
  const int m = std::snprintf(text, sizeof text, "%.20LE", value);
  return FixedText(std::string_view(text, static_cast<std::size_t>(m < 0 ? 0 : m)));
}

}  // namespace

FixedText DecimalText(Real value, int d) {
  if (d < 0) d = 0;
  if (d > 15) d = 15;
  char text[MaxText + 1];
  const int n = std::snprintf(text, sizeof text, "%.*Lf", d, value);
  if (n < 0) return FixedText();
  if (n > MaxText) return ExponentText(value);
  // A value that rounds to zero is shown without its sign.
  if (text[0] == '-' && AllZero(text + 1)) {
    return FixedText(std::string_view(text + 1, static_cast<std::size_t>(n - 1)));
  }
  return FixedText(std::string_view(text, static_cast<std::size_t>(n)));
}

std::string ValueText(Real value, CellFormat format) {
  if (format.isDate()) {
    std::optional<std::string> date = DateText(value, static_cast<DateStyle>(format.decimals()));
    return date ? std::move(*date) : DecimalText(value, 0);
  }
  std::string s = DecimalText(value, format.decimals());
  if (!format.commas()) return s;
  const std::size_t point = s.find_first_of(".E");
  // 1-based positions as in the separator rule: p the point (or the end + 1), f the first
  // digit.
  int p = static_cast<int>(point == std::string::npos ? s.size() : point) + 1;
  const int f = !s.empty() && s[0] == '-' ? 2 : 1;
  if (p - f > 3 && s.size() + (p - f - 1) / 3 > MaxText) return ExponentText(value);
  while (p - f > 3) {
    p -= 3;
    s.insert(static_cast<std::size_t>(p - 1), 1, ',');
  }
  return s;
}

std::string JustifyText(std::string_view text, int width, int justify) {
  switch (justify) {
    case JustifyCentre:
      return CentreText(text, width);
    case JustifyRight:
      return RightText(text, width);
    default:
      return LeftText(text, width);
  }
}

}  // namespace quorex
