// The @functions a formula may call: one table entry per name, with how many arguments it
// takes and how it reads them. The scanner finds names in it (the longest known name first),
// the parser checks argument counts against it, and the evaluator dispatches on its FunctionId.
// A new function is one entry here and one case in the evaluator. Nothing here has state.
#pragma once

#include <cstdint>
#include <string_view>

#include "formula/formula_arithmetic.h"

namespace quorex {

// Every function, the ten of the arithmetic language first in the order of `Function`.
enum class FunctionId : uint8_t {
  // The ten of the arithmetic language: one argument, a block in it is its sum.
  Abs, Atan, Cos, Exp, Ln, Round, Sin, Sqrt, Sqr, Trunc,
  // Aggregates: any mix of numbers, references and blocks.
  Sum, Avg, Average, Min, Max, Count, CountA, Product, Stdev, Var, Median,
  // Conditions.
  If, And, Or, Not, IsErr, IfErr, True, False,
  // Lookups.
  VLookup, HLookup, Index, Match, Choose,
  // Arithmetic.
  Int, Mod, Power, Pi, Log, Log10, Asin, Acos, Tan, Atan2, RoundUp, RoundDown, Sign, Rand,
  // Finance.
  Pmt, Pv, Fv, Nper, Rate, Npv, Irr,
  // Dates and times as serial day numbers.
  Date, Time, Today, Now, Year, Month, Day, Weekday, Hour, Minute, Second, Days, EDate,
};

// How a function reads its arguments.
enum class ArgumentStyle : uint8_t {
  Numbers,    // each argument is a number; a block is its sum
  Aggregate,  // references and blocks give the numbers inside them (empty and labels skipped)
  Lookup,     // one argument (which FunctionEntry::blockArgument names) is a table of cells
};

struct FunctionEntry {
  std::string_view name;  // upper case, with the '@'
  FunctionId id;
  uint8_t minArguments;
  uint8_t maxArguments;  // MaxArguments for "any number"
  ArgumentStyle style;
  uint8_t blockArgument;  // for Lookup: the argument (from 0) that is a table
  bool isVolatile;        // its value changes with no cell changing
};

// The most arguments one call may have.
inline constexpr uint8_t MaxArguments = 30;

// The entry of a function.
const FunctionEntry& FunctionOf(FunctionId id);

// The known name that starts `text` at index `at` (from 0), upper and lower case alike, the
// longest one when several do (so "@ROUNDUP" is one name, and "@ROUNDX1" is "@ROUND" followed
// by X1). Null when no known name starts there.
const FunctionEntry* FunctionNameAt(std::string_view text, std::size_t at);

// True for the ten functions of the arithmetic language.
constexpr bool IsArithmeticFunction(FunctionId id) { return id <= FunctionId::Trunc; }

// The name of one of the ten functions in upper case, such as "@SQRT".
std::string_view FunctionName(Function function);

}  // namespace quorex
