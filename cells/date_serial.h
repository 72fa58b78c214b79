// Dates and times as serial day numbers, the common spreadsheets' way: day 0 is 30 December
// 1899 (so day 1 is 31 December 1899 and day 2 is 1 January 1900), the fraction of a day is
// the time of day. The calendar is the Gregorian one throughout (before 1582 too), and a
// serial before day 0 is a date before 30 December 1899. Used by the formula functions and by
// the date display format; pure functions, nothing here has state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/real.h"

namespace quorex {

struct CivilDate {
  int64_t year = 1899;
  int month = 12;  // 1 to 12
  int day = 30;    // 1 to 31
};

// The years a date may have.
inline constexpr int64_t FirstYear = 1;
inline constexpr int64_t LastYear = 9999;

// The serial day of a date given by year, month and day, each any whole number: months past
// 12 or below 1 carry into the years, days past the month's end or below 1 into the months.
// No value when the year (after the carry of the months) lies outside FirstYear to LastYear.
std::optional<int64_t> SerialOfDate(int64_t year, int64_t month, int64_t day);

// The date of a serial day (its whole part, rounded toward minus infinity). No value for a
// serial outside the years FirstYear to LastYear or not finite.
std::optional<CivilDate> DateOfSerial(Real serial);

// The seconds of the day (0 to 86399) of a serial, its fraction rounded to the nearest
// second (a time that rounds up to midnight gives 0 of the next day).
int SecondsOfDay(Real serial);

// The day of the week of a serial: 0 for Sunday to 6 for Saturday (day 0 is a Saturday).
int WeekdayOfSerial(Real serial);

// The ways a date format shows a serial.
enum class DateStyle : uint8_t {
  Iso,          // 2026-12-25
  DayMonth,     // 25/12/2026
  MonthDay,     // 12/25/2026
  Dotted,       // 25.12.2026
  Time,         // 14:30:05
  IsoDateTime,  // 2026-12-25 14:30
  ShortTime,    // 14:30
};
inline constexpr int DateStyles = 7;

// The text of a serial in a style; no value when it is no date (outside the years, or not
// finite).
std::optional<std::string> DateText(Real serial, DateStyle style);

}  // namespace quorex
