// The arithmetic of the extended functions on plain numbers: comparison, rounding to digits,
// the finance functions and the date functions. Each gives false (result 0) where the
// function has no value, which the caller turns into an error value. Pure functions.
#pragma once

#include "base/real.h"
#include "formula/formula_scanner.h"

namespace quorex {

// a op b for a comparison token, with two numbers equal when they differ by no more than a
// part in 2^48 of the larger (as the common spreadsheets compare, so 0.1+0.2=0.3 holds).
bool Compare(Token op, Real a, Real b);

// x rounded to `digits` decimals (negative digits round to tens, hundreds ...): Nearest with an
// exact half away from zero, Up away from zero, Down toward zero.
enum class Rounding : uint8_t { Nearest, Up, Down };
bool RoundDigits(Real x, Real digits, Rounding rounding, Real& result);

// The finance functions, each with its optional arguments already given their defaults
// (future value 0, type 0 for payments at the end of a period, guess 0.1).
bool Payment(Real rate, Real periods, Real present, Real future, Real type, Real& result);
bool PresentValue(Real rate, Real periods, Real payment, Real future, Real type, Real& result);
bool FutureValue(Real rate, Real periods, Real payment, Real present, Real type, Real& result);
bool Periods(Real rate, Real payment, Real present, Real future, Real type, Real& result);
bool Rate(Real periods, Real payment, Real present, Real future, Real type, Real guess,
          Real& result);
// The rate at which the values (one per period, the first at once) have a net present value
// of 0, by Newton's steps from the guess.
bool InternalRate(const Real* values, std::size_t count, Real guess, Real& result);

// @DATE, @TIME, @EDATE and the parts of a serial.
bool DateFunction(Real year, Real month, Real day, Real& result);
bool TimeFunction(Real hours, Real minutes, Real seconds, Real& result);
bool AddMonths(Real serial, Real months, Real& result);
enum class DatePart : uint8_t { Year, Month, Day, Hour, Minute, Second };
bool PartOfDate(Real serial, DatePart part, Real& result);
bool Weekday(Real serial, Real type, Real& result);
// The serial of the moment now in local time: the day and its fraction.
Real SerialNow();

}  // namespace quorex
