// Find over a sheet's cells.
#include "sheet/cell_find.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "cells/cell.h"
#include "cells/cell_format.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// The letters A-Z in lower case; every other byte as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when every character of the (lower-case) needle can stand in a number's text, so that
// a number could show it.
bool CouldBeInNumber(std::string_view needle) {
  for (char c : needle) {
    if (std::string_view("0123456789.,-+e").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// A position's place in the walk that starts after `from`: 0 for the position after it.
uint32_t WalkPlace(CellPos pos, uint32_t start) {
  return ((static_cast<uint32_t>(pos.row) << 16) | pos.col) - start;
}

// 10^d for d = 0 to 15, each exact in a Real.
constexpr Real PowersOfTen[] = {1e0L, 1e1L, 1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L};

// The longest text QuickDecimalText writes: a sign, 13 digits before the point (below 2^40),
// the point and 15 decimals, with room to spare.
constexpr int QuickTextRoom = 40;

// DecimalText(value, d) without the general conversion, for the values where the scaled
// value value * 10^d is below 2^40 and not within a millionth of a tie: the exact scaled
// value then lies within 2^-24 of the computed one, so both round to the same whole number.
// Writes the text into `out` and gives its length; 0 (nothing written) for the other values.
int QuickDecimalText(Real value, int d, char (&out)[QuickTextRoom]) {
  if (d < 0 || d > 15) return 0;
  const Real scaled = value * PowersOfTen[d];
  const Real magnitude = scaled < 0 ? -scaled : scaled;
  if (!(magnitude < 1099511627776.0L)) return 0;  // 2^40; also not a NaN
  // Below 2^40 the conversion to a whole number truncates, which for a magnitude is its floor.
  const auto wholeDigits = static_cast<uint64_t>(magnitude);
  const Real fraction = magnitude - static_cast<Real>(wholeDigits);
  if (fraction > 0.499999L && fraction < 0.500001L) return 0;
  const uint64_t rounded = wholeDigits + (fraction > 0.5L ? 1 : 0);
  // The digits of the scaled value, with leading zeros up to one before the point.
  char digits[QuickTextRoom];
  int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, rounded).ptr - digits);
  if (count <= d) {
    const int zeros = d + 1 - count;
    std::memmove(digits + zeros, digits, static_cast<std::size_t>(count));
    std::memset(digits, '0', static_cast<std::size_t>(zeros));
    count = d + 1;
  }
  int length = 0;
  // A value that rounds to zero is shown without its sign.
  if (scaled < 0 && rounded != 0) out[length++] = '-';
  const int point = count - d;
  std::memcpy(out + length, digits, static_cast<std::size_t>(point));
  length += point;
  if (d > 0) {
    out[length++] = '.';
    std::memcpy(out + length, digits + point, static_cast<std::size_t>(d));
    length += d;
  }
  return length;
}

}  // namespace

std::string FindNumberText(Real value, CellFormat format) {
  char quick[QuickTextRoom];
  if (!format.commas()) {
    if (const int length = QuickDecimalText(value, format.decimals(), quick); length > 0) {
      return std::string(quick, length);
    }
  }
  return ValueText(value, format);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

std::string FindText(const Spreadsheet& sheet, const Cell& cell) {
  const bool formulas = sheet.formulaDisplay;
  switch (cell.Kind()) {
    case CellKind::Text:
      return std::string(static_cast<const TextCell&>(cell).Text().View().substr(1));
    case CellKind::Repeat:
      return std::string(sheet.ColumnWidth(cell.pos.col),
                         static_cast<const RepeatCell&>(cell).Fill());
    case CellKind::Formula:
      if (formulas) return std::string(static_cast<const FormulaCell&>(cell).FormulaText().View());
      [[fallthrough]];
    case CellKind::Value:
      if (cell.HasError()) return "ERROR";
      return FindNumberText(cell.Value(), cell.Format(sheet.formats(), formulas));
    case CellKind::Empty:
      break;
  }
  return std::string();
}

std::optional<CellPos> FindNext(const Spreadsheet& sheet, CellPos from, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  std::string lowered(needle);
  for (char& c : lowered) c = Lower(c);
  const bool numbers = CouldBeInNumber(lowered);
  const bool errors = ContainsIgnoringCase("ERROR", lowered);
  const uint32_t start = ((static_cast<uint32_t>(from.row) << 16) | from.col) + 1;

  // Without format ranges every number shows in the number format: no lookup per cell.
  const bool formatted = sheet.formats().Count() != 0;
  std::optional<CellPos> best;
  uint32_t bestPlace = 0;
  sheet.cells().VisitCells([&](const Cell* cell) {
    const uint32_t place = WalkPlace(cell->pos, start);
    if (best.has_value() && place >= bestPlace) return;
    // Most cells are numbers: their text is made only when it could hold the needle.
    const CellKind kind = cell->Kind();
    const bool number =
        kind == CellKind::Value || (kind == CellKind::Formula && !sheet.formulaDisplay);
    if (number) {
      // The two kinds' own accessors, without a call through the table of each.
      const bool error = kind == CellKind::Value
                             ? static_cast<const ValueCell*>(cell)->HasError()
                             : static_cast<const FormulaCell*>(cell)->HasError();
      if (error) {
        if (!errors) return;
      } else {
        if (!numbers) return;
        const CellFormat format =
            formatted ? cell->Format(sheet.formats(), sheet.formulaDisplay) : NumberFormat;
        char quick[QuickTextRoom];
        if (!format.commas()) {
          const Real value = kind == CellKind::Value
                                 ? static_cast<const ValueCell*>(cell)->Value()
                                 : static_cast<const FormulaCell*>(cell)->Value();
          const int length = QuickDecimalText(value, format.decimals(), quick);
          // A number's text holds no letter but the E of an exponent, which this never writes.
          if (length > 0) {
            if (std::string_view(quick, length).find(lowered) == std::string_view::npos) return;
            best = cell->pos;
            bestPlace = place;
            return;
          }
        }
      }
    }
    if (!ContainsIgnoringCase(FindText(sheet, *cell), lowered)) return;
    best = cell->pos;
    bestPlace = place;
  });
  return best;
}

}  // namespace quorex
