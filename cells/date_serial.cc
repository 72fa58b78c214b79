/*
 * Turns calendar dates into serial day numbers and back, and formats serials as text. Both
 * directions pass through a day count from 1 January 1970, which UnixDay shifts to the serial's
 * day 0. SerialOfDate ends by asking DateOfSerial whether its result is a date. DateText takes the
 * date from DateOfSerial and the clock from SecondsOfDay, so both have to round the same way at
 * midnight.
 */
#include "cells/date_serial.h"

#include <cmath>
#include <cstdio>

namespace quorex {
namespace {

// Days from 1 January 1970 to the date, for the proleptic Gregorian calendar (any year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years run from March here, so the leap day comes last and January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take out the leap days, so that the last day of a leap year stays in its year:
  // doe 146096 gives 145999 / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

// The serial of 1 January 1970.
constexpr int64_t UnixDay = 25569;

// Plain division rounds toward zero; month 0 needs (0 - 1) / 12 to be -1, so that it becomes month
// 12 of the year before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::optional<int64_t> SerialOfDate(int64_t year, int64_t month, int64_t day) {
  // Far past any date: the carries below stay within 64 bits.
  if (std::llabs(year) > 1000000 || std::llabs(month) > 12000000 || std::llabs(day) > 400000000) {
    return std::nullopt;
  }
  const int64_t carry = FloorDiv(month - 1, 12);
  year += carry;
  month -= carry * 12;
  if (year < FirstYear || year > LastYear) return std::nullopt;
  // The day is added to the serial of the month's first, so it may run over either end: day 0 of
  // March 2024 is 45352 - 1 = 45351.
  const int64_t serial = DaysFromCivil(year, month, 1) + UnixDay + day - 1;
  // The day can still push the date out of the years: 32 December 9999 gives 2958466, which is
  // refused.
  if (!DateOfSerial(static_cast<Real>(serial))) return std::nullopt;
  return serial;
}

std::optional<CivilDate> DateOfSerial(Real serial) {
  // For an infinity or a NaN the difference is NaN, which is unequal to 0, so neither reaches the
  // integer cast below.
  if (!(serial - serial == 0)) return std::nullopt;
  const Real whole = std::floor(serial);
  // About 1 January of year 1 to 31 December 9999.
  if (whole < -693593 || whole > 2958465) return std::nullopt;
  const CivilDate date = CivilFromDays(static_cast<int64_t>(whole) - UnixDay);
  if (date.year < FirstYear || date.year > LastYear) return std::nullopt;
  return date;
}

int SecondsOfDay(Real serial) {
  const Real fraction = serial - std::floor(serial);
  const auto seconds = static_cast<int64_t>(std::floor(fraction * 86400 + 0.5L));
  return static_cast<int>(seconds % 86400);
}

int WeekdayOfSerial(Real serial) {
  const auto whole = static_cast<int64_t>(std::floor(serial));
  // The remainder of a negative day can be negative, hence the second + 7: day -10 gives -4, then
  // 3, a Wednesday.
  return static_cast<int>(((whole + 6) % 7 + 7) % 7);
}

std::optional<std::string> DateText(Real serial, DateStyle style) {
  // A time that rounds up to midnight shows the next day.
  Real day = serial;
  const Real fraction = serial - std::floor(serial);
  // The same rounding as in SecondsOfDay, which wraps to 0 here; without this step 46381.9999999
  // would show 00:00 on the old date.
  if (fraction * 86400 + 0.5L >= 86400) day = std::floor(serial) + 1;
  const std::optional<CivilDate> date = DateOfSerial(day);
  if (!date) return std::nullopt;
  const int seconds = SecondsOfDay(serial);
  const int y = static_cast<int>(date->year), m = date->month, d = date->day;
  const int hh = seconds / 3600, mm = seconds / 60 % 60, ss = seconds % 60;
  char text[40];
  switch (style) {
    case DateStyle::Iso:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
      break;
    case DateStyle::DayMonth:
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y);
      break;
    case DateStyle::MonthDay:
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
      break;
    case DateStyle::Dotted:
      std::snprintf(text, sizeof text, "%02d.%02d.%04d", d, m, y);
      break;
    case DateStyle::Time:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", hh, mm, ss);
      break;
    case DateStyle::IsoDateTime:
      // Seconds are cut off, not rounded: 14:30:59 shows 14:30.
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", y, m, d, hh, mm);
      break;
    case DateStyle::ShortTime:
      std::snprintf(text, sizeof text, "%02d:%02d", hh, mm);
      break;
  }
  return std::string(text);
}

}  // namespace quorex
