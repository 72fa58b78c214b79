/*
 * Computes rounding, finance and date results on plain numbers, reporting success by the returned
 * bool and the value through `result`. Nearly all results leave through Give, which turns an
 * overflow or undefined value into a failure, or through None, so a failed call leaves 0 behind.
 * The finance functions solve one cash-flow equation, each for a different unknown, and need a
 * separate form at rate 0, where the general one divides by zero. The date functions convert
 * between serials and calendar fields with the helpers of date_serial.h. Only SerialNow depends on
 * something besides its arguments.
 */
#include "formula/numeric_functions.h"

#include <cmath>
#include <ctime>

#include "cells/date_serial.h"
#include "formula/formula_arithmetic.h"

namespace quorex {
namespace {

// Lets callers compute first and check once: an overflow inside a formula surfaces here as false.
bool Give(Real value, Real& result) {
  if (!IsFinite(value)) {
    result = 0;
    return false;
  }
  result = value;
  return true;
}

bool None(Real& result) {
  result = 0;
  return false;
}

// The tolerance scales with the operands, about 3.6e-15 near 1. Against 0 it shrinks with the
// other number, so only 0 itself equals 0.
bool ApproxEqual(Real a, Real b) {
  if (a == b) return true;
  const Real scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= scale * 0x1p-48L;
}

// A whole number that fits 64 bits, from a value that is truncated toward zero.
bool Whole(Real x, int64_t& n) {
  // Written as a negated '<' so that NaN fails too; 9.0e18 lies below 2^63, which keeps the cast
  // in range.
  if (!(std::fabs(x) < 9.0e18L)) return false;
  n = static_cast<int64_t>(std::trunc(x));
  return true;
}

}  // namespace

// Near-equality is decided first and overrides the order, so two numbers within the tolerance are
// never Less or Greater but satisfy both LessEqual and GreaterEqual.
bool Compare(Token op, Real a, Real b) {
  const bool equal = ApproxEqual(a, b);
  switch (op) {
    case Token::Equal:
      return equal;
    case Token::NotEqual:
      return !equal;
    case Token::Less:
      return !equal && a < b;
    case Token::Greater:
      return !equal && a > b;
    case Token::LessEqual:
      return equal || a < b;
    case Token::GreaterEqual:
      return equal || a > b;
    default:
      return false;
  }
}

bool RoundDigits(Real x, Real digits, Rounding rounding, Real& result) {
  int64_t d;
  if (!Whole(digits, d) || d > 4000 || d < -4000) return None(result);
  // The power is taken of the absolute digit count, because 10^-2 has no exact binary form while
  // 100 has. Negative digits therefore divide: 1234 at -2 becomes 12.34, then 12, then 1200.
  const Real scale = std::pow(10.0L, static_cast<Real>(std::llabs(d)));
  const Real scaled = d >= 0 ? x * scale : x / scale;
  if (!IsFinite(scaled)) return Give(x, result);  // more digits than the number has
  Real whole;
  switch (rounding) {
    case Rounding::Nearest:
      whole = std::round(scaled);
      // A value a hair below the half because of its binary form (2.675 is 2.67499...) still
      // rounds as written.
      if (std::fabs(scaled - std::trunc(scaled)) != 0.5L &&
          ApproxEqual(std::fabs(scaled - std::trunc(scaled)), 0.5L)) {
        // If 2.675 at 2 digits scales to just under 267.5, this steps from 267 to 268 and gives
        // 2.68; negative values step down to -268.
        whole = std::trunc(scaled) + (scaled < 0 ? -1 : 1);
      }
      break;
    case Rounding::Up:
      whole = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
      // Undoes a false step: a product that should be 11 but lands a hair above it would otherwise
      // go up to 12.
      if (ApproxEqual(scaled, std::trunc(scaled))) whole = std::trunc(scaled);
      break;
    case Rounding::Down:
    default:
      whole = std::trunc(scaled);
      // The opposite case: a product a hair below 29 truncates to 28 and is moved back to 29.
      if (ApproxEqual(scaled, whole + (scaled < 0 ? -1 : 1))) whole += scaled < 0 ? -1 : 1;
      break;
  }
  return Give(d >= 0 ? whole / scale : whole * scale, result);
}

// Solves present * growth + payment * due * (growth - 1) / rate + future = 0 for the payment. Rate
// 0.1, 2 periods and present 1000 give growth 1.21 and -0.1 * 1210 / 0.21, about -576.19; money
// paid out is negative. A nonzero type puts payments at the start of a period.
bool Payment(Real rate, Real periods, Real present, Real future, Real type, Real& result) {
  if (periods == 0) return None(result);
  if (rate == 0) return Give(-(present + future) / periods, result);
  const Real growth = std::pow(1 + rate, periods);
  const Real due = type != 0 ? 1 + rate : 1;
  const Real divisor = due * (growth - 1);
  if (divisor == 0) return None(result);
  return Give(-rate * (present * growth + future) / divisor, result);
}

bool PresentValue(Real rate, Real periods, Real payment, Real future, Real type, Real& result) {
  if (rate == 0) return Give(-(future + payment * periods), result);
  const Real growth = std::pow(1 + rate, periods);
  const Real due = type != 0 ? 1 + rate : 1;
  // Growth is 0 at rate -1 with positive periods, and the result would divide by it.
  if (growth == 0) return None(result);
  return Give(-(future + payment * due * (growth - 1) / rate) / growth, result);
}

// With rate 0.1, 2 periods and payment -100 the result is 210, or 231 when type is nonzero, as
// payments then earn one more period.
bool FutureValue(Real rate, Real periods, Real payment, Real present, Real type, Real& result) {
  if (rate == 0) return Give(-(present + payment * periods), result);
  const Real growth = std::pow(1 + rate, periods);
  const Real due = type != 0 ? 1 + rate : 1;
  return Give(-(present * growth + payment * due * (growth - 1) / rate), result);
}

bool Periods(Real rate, Real payment, Real present, Real future, Real type, Real& result) {
  if (rate == 0) {
    if (payment == 0) return None(result);
    return Give(-(present + future) / payment, result);
  }
  if (rate <= -1) return None(result);
  const Real due = payment * (type != 0 ? 1 + rate : 1);
  // This is the growth factor (1 + rate)^n isolated from the equation; its logarithm gives n.
  // Payment -576.19 on 1000 at 0.1 gives -576.19 / -476.19 = 1.21, hence 2 periods.
  const Real numerator = (due - future * rate) / (due + present * rate);
  if (!(numerator > 0)) return None(result);
  return Give(std::log(numerator) / std::log1p(rate), result);
}

bool Rate(Real periods, Real payment, Real present, Real future, Real type, Real guess,
          Real& result) {
  if (!(periods > 0)) return None(result);
  // f(r) = present (1+r)^n + payment (1 + r type) ((1+r)^n - 1) / r + future
  Real r = guess;
  for (int step = 0; step < 200; ++step) {
    Real f, df;
    // Near 0 the quotient (growth - 1) / r loses its digits, so the limits at r = 0 are used. For
    // 3 periods the annuity is 3 + 3r + r^2, with value 3 and slope 3 * 2 / 2 = 3.
    if (std::fabs(r) < 1e-10L) {
      f = present + payment * periods + future;
      df = present * periods + payment * periods * (periods - 1) / 2 +
           (type != 0 ? payment * periods : 0);
    } else {
      if (r <= -1) return None(result);
      const Real growth = std::pow(1 + r, periods);
      const Real dgrowth = periods * std::pow(1 + r, periods - 1);
      const Real due = type != 0 ? 1 + r : 1;
      const Real annuity = (growth - 1) / r;
      const Real dannuity = (dgrowth * r - (growth - 1)) / (r * r);
      f = present * growth + payment * due * annuity + future;
      df = present * dgrowth + payment * (due * dannuity + (type != 0 ? annuity : 0));
    }
    if (df == 0 || !IsFinite(df)) return None(result);
    const Real next = r - f / df;
    if (!IsFinite(next)) return None(result);
    // Convergence is judged by the size of the step, absolute for rates up to 1 and relative
    // beyond; 200 steps without it count as no value.
    if (std::fabs(next - r) < 1e-15L * std::fmax(1, std::fabs(r))) return Give(next, result);
    r = next;
  }
  return None(result);
}

// With values -100 and 121 and guess 0.1, f is 10 and df is -100, so the next rate is 0.2, on the
// way to 0.21. A single value has slope 0 and thus no result.
bool InternalRate(const Real* values, std::size_t count, Real guess, Real& result) {
  if (count == 0) return None(result);
  Real r = guess;
  for (int step = 0; step < 200; ++step) {
    if (r <= -1) return None(result);
    Real f = 0, df = 0, factor = 1;
    for (std::size_t i = 0; i < count; ++i) {
      f += values[i] / factor;
      df -= static_cast<Real>(i) * values[i] / (factor * (1 + r));
      // Must follow both uses, since factor stands for (1 + r)^i of the current value.
      factor *= 1 + r;
    }
    if (df == 0 || !IsFinite(df) || !IsFinite(f)) return None(result);
    const Real next = r - f / df;
    if (!IsFinite(next)) return None(result);
    if (std::fabs(next - r) < 1e-15L * std::fmax(1, std::fabs(r))) return Give(next, result);
    r = next;
  }
  return None(result);
}

bool DateFunction(Real year, Real month, Real day, Real& result) {
  int64_t y, m, d;
  if (!Whole(year, y) || !Whole(month, m) || !Whole(day, d)) return None(result);
  // Two-digit years as the common spreadsheets read them: 0-29 in this century, 30-99 in the
  // last.
  if (y >= 0 && y <= 29) y += 2000;
  if (y >= 30 && y <= 99) y += 1900;
  const std::optional<int64_t> serial = SerialOfDate(y, m, d);
  if (!serial) return None(result);
  return Give(static_cast<Real>(*serial), result);
}

bool TimeFunction(Real hours, Real minutes, Real seconds, Real& result) {
  const Real total = hours * 3600 + minutes * 60 + seconds;
  if (!IsFinite(total) || total < 0) return None(result);
  // Whole days are dropped: 25 hours are 90000 seconds, leaving 3600 / 86400, one hour. Single
  // parts may be negative if the total is not.
  return Give(std::fmod(total, 86400.0L) / 86400, result);
}

bool AddMonths(Real serial, Real months, Real& result) {
  const std::optional<CivilDate> date = DateOfSerial(serial);
  int64_t n;
  if (!date || !Whole(months, n) || std::llabs(n) > 120000) return None(result);
  // Counts months from year 0, so adding carries over years: January 2024 plus 1 is 24289, year
  // 2024 and month 2. A start on the 31st is then cut to the 29th, and any time of day is lost.
  const int64_t index = date->year * 12 + (date->month - 1) + n;
  // Rounds down for negative counts as well: -1 gives year -1 and month 12.
  const int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  const int month = static_cast<int>(index - year * 12 + 1);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  const std::optional<int64_t> moved = SerialOfDate(year, month, std::min(date->day, last));
  if (!moved) return None(result);
  return Give(static_cast<Real>(*moved), result);
}

bool PartOfDate(Real serial, DatePart part, Real& result) {
  if (!IsFinite(serial)) return None(result);
  // Time parts are answered before the date lookup, so they do not need the serial to have a
  // calendar date. 45296 seconds give 12, 34 and 56.
  const int seconds = SecondsOfDay(serial);
  switch (part) {
    case DatePart::Hour:
      return Give(seconds / 3600, result);
    case DatePart::Minute:
      return Give(seconds / 60 % 60, result);
    case DatePart::Second:
      return Give(seconds % 60, result);
    default:
      break;
  }
  const std::optional<CivilDate> date = DateOfSerial(serial);
  if (!date) return None(result);
  if (part == DatePart::Year) return Give(static_cast<Real>(date->year), result);
  if (part == DatePart::Month) return Give(date->month, result);
  return Give(date->day, result);
}

bool Weekday(Real serial, Real type, Real& result) {
  if (!DateOfSerial(serial)) return None(result);
  const int sunday0 = WeekdayOfSerial(serial);  // 0 Sunday .. 6 Saturday
  const int monday0 = (sunday0 + 6) % 7;        // 0 Monday .. 6 Sunday
  // A Wednesday (sunday0 3, monday0 2) gives 4, 3 and 2 for types 1, 2 and 3; other types have no
  // value.
  if (type == 1) return Give(sunday0 + 1, result);
  if (type == 2) return Give(monday0 + 1, result);
  if (type == 3) return Give(monday0, result);
  return None(result);
}

Real SerialNow() {
  timespec now{};
  // Day and time both come from this one reading, so they cannot fall on different sides of
  // midnight.
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  const std::optional<int64_t> day =
      SerialOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const Real time = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec +
                     static_cast<Real>(now.tv_nsec) / 1e9L) /
                    86400;
  return static_cast<Real>(day.value_or(0)) + time;
}

}  // namespace quorex
