// The evaluation of function calls for the front end (FormulaParser::Evaluate): the arguments
// come as operands (numbers and error values, references, blocks not yet summed), and the
// call's value or error value goes to `out`. An argument's error value makes the call's value
// an error value, except for the branch @IF does not take and the argument of @ISERR and
// @IFERR.
#include <algorithm>
#include <cmath>
#include <new>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "formula/formula_arithmetic.h"
#include "formula/formula_parser.h"
#include "formula/numeric_functions.h"

namespace quorex {
namespace {

using Operand = FormulaParser::Operand;

// The whole operand is replaced, so a shape or block left in `out` cannot survive into the result.
// A result that overflowed or is not a number becomes an error value here, which lets the callers
// do their arithmetic without testing for it. An error value carries 0 as its number.
void SetValue(Operand& out, bool ok, Real value) {
  out = Operand{};
  out.error = !ok || !IsFinite(value);
  out.value = out.error ? 0 : value;
}

void SetError(Operand& out) { SetValue(out, false, 0); }

// What a cell gives an aggregate: a number, nothing (a label or a repeat), or an error value.
enum class Reading : uint8_t { Number, Skip, Error };
// The error test comes first, so a cell that has both an error and a value counts as an error.
// `value` is meaningful only when Number is returned.
Reading Read(const Cell* cell, Real& value) {
  if (cell->HasError()) return Reading::Error;
  if (!cell->HasValue()) return Reading::Skip;
  value = cell->Value();
  return IsFinite(value) ? Reading::Number : Reading::Error;
}

// The value a lookup gives from the cell it found: an empty position is 0, a label or an error
// value no number.
bool LookupValue(const CellTable& cells, CellPos pos, Real& value) {
  const Cell* cell = cells.CellAt(pos);
  // Set before the first return, because an empty position succeeds with this 0.
  value = 0;
  if (cell->Kind() == CellKind::Empty) return true;
  if (!cell->HasValue() || cell->HasError()) return false;
  value = cell->Value();
  return IsFinite(value);
}

// A whole number from 1 to limit, from a value truncated toward zero.
bool Ordinal(Real x, uint32_t limit, uint32_t& n) {
  // Written as a negated range test so that a NaN fails as well. The upper bound is formed in
  // Real, where limit + 1 cannot wrap. With limit 3, 3.9 gives 3, while 4 and 0.9 fail and leave n
  // unset.
  if (!(x >= 1 && x < static_cast<Real>(limit) + 1)) return false;
  n = static_cast<uint32_t>(x);
  return true;
}

// Uses the tolerant Equal comparison, so a key that differs from a cell only by rounding, such as
// 0.1+0.2 against 0.3, is still found.
bool ApproxEqual(Real a, Real b) { return Compare(Token::Equal, a, b); }

}  // namespace

// Hands the non-empty cells of a reference or block to `visit`, row by row and left to right
// within a row. The visitor returns false to stop early, and that still counts as success: false
// comes back only when memory for the cell list runs out. The operand must not be a plain value,
// and a block's first corner must be its top left one.
template <class Visit>
bool FormulaParser::EachCell(const Operand& arg, Visit visit) {
  if (arg.shape == Operand::Shape::Reference) {
    const Cell* cell = cells->CellAt(arg.first);
    if (cell->Kind() != CellKind::Empty) visit(cell);
    return true;
  }
  const CellPos first = arg.first, second = arg.second;
  // Unsigned arithmetic: corners in the wrong order would wrap to a huge area. A1..A5 gives 1 * 5
  // = 5.
  const uint64_t area =
      (uint64_t{second.col} - first.col + 1) * (uint64_t{second.row} - first.row + 1);
  // Probing each position is cheap while the block is small or not much larger than the sheet's
  // content. With 18 stored cells the limit is 4 * 18 + 1024 = 1096 positions; beyond it, going
  // through the stored cells costs less.
  if (area <= 4 * static_cast<uint64_t>(cells->Count()) + 1024) {
    // The counters are wider than the 16-bit positions: a 16-bit row would wrap at 65535 and never
    // pass second.row.
    for (uint32_t row = first.row; row <= second.row; ++row) {
      for (uint32_t col = first.col; col <= second.col; ++col) {
        const Cell* cell = cells->CellAt({static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
        if (cell->Kind() != CellKind::Empty && !visit(cell)) return true;
      }
    }
    return true;
  }
  // A block far larger than the sheet's cells: its stored cells, put in position order.
  try {
    // `ordered_` is a member that is reused from call to call, so a visitor must not start another
    // walk on the same parser: it would rewrite the list being read below.
    ordered_.clear();
    cells->VisitCells([&](const Cell* cell) {
      const CellPos pos = cell->pos;
      if (pos.col >= first.col && pos.col <= second.col && pos.row >= first.row &&
          pos.row <= second.row) {
        // The row sits in the high 16 bits and the column in the low ones, so ascending keys run
        // row by row like the loop above. Column 3, row 2 has the key 2 * 65536 + 3 = 131075.
        ordered_.push_back(FoundCell{uint32_t{pos.row} << 16 | pos.col, cell});
      }
    });
  } catch (const std::bad_alloc&) {
    ordered_.clear();
    return false;
  }
  // Order matters to the callers: NPV and IRR take the values as successive periods, and even a
  // sum's rounding depends on it.
  std::sort(ordered_.begin(), ordered_.end(),
            [](const FoundCell& a, const FoundCell& b) { return a.key < b.key; });
  for (const FoundCell& found : ordered_) {
    if (!visit(found.cell)) break;
  }
  return true;
}

// Operands arrive unresolved, and each group of functions decides what to resolve: aggregates and
// lookups need the blocks themselves, the conditional functions only some arguments, the rest all
// of them. Resolve works in place, so `args` is changed. The count is taken as already fitting the
// function, since arguments are indexed without a test.
void FormulaParser::Evaluate(FunctionId id, Operand* args, int count, Operand& out) {
  // The ten functions of the arithmetic language, the most common calls, straight away.
  if (IsArithmeticFunction(id) && count == 1) {
    // Resolving turns a block into its sum, so @ABS(A1..A2) over 1 and 2 gives 3.
    Resolve(args[0]);
    Real r = 0;
    // The cast relies on these ten functions having the same numbers in FunctionId and Function.
    const bool ok = !args[0].error && ApplyFunction(static_cast<Function>(id), args[0].value, r);
    return SetValue(out, ok, r);
  }
  const FunctionEntry& entry = FunctionOf(id);
  // Must come before any Resolve: as a plain sum, a block with a label in it is an error value,
  // while @SUM skips the label.
  if (entry.style == ArgumentStyle::Aggregate) return Aggregate(id, args, count, out);
  if (entry.style == ArgumentStyle::Lookup) return Lookup(id, args, count, out);
  switch (id) {
    case FunctionId::If: {
      Resolve(args[0]);
      if (args[0].error) return SetError(out);
      // Only the branch taken is resolved, which is why @IF(1,2,1/0) gives 2. Copying the operand
      // also passes on that branch's own error value.
      if (args[0].value != 0) {
        Resolve(args[1]);
        out = args[1];
      } else if (count == 3) {
        Resolve(args[2]);
        out = args[2];
      } else {
        SetValue(out, true, 0);
      }
      return;
    }
    case FunctionId::IsErr:
      Resolve(args[0]);
      return SetValue(out, true, args[0].error ? 1 : 0);
    case FunctionId::IfErr:
      Resolve(args[0]);
      if (!args[0].error) {
        out = args[0];
        return;
      }
      Resolve(args[1]);
      out = args[1];
      return;
    default:
      break;
  }
  // Filled only up to `count`; optional arguments have to be read through `arg` below.
  Real x[MaxArguments];
  for (int i = 0; i < count; ++i) {
    Resolve(args[i]);
    if (args[i].error) return SetError(out);
    x[i] = args[i].value;
  }
  const auto arg = [&](int i, Real otherwise) { return i < count ? x[i] : otherwise; };
  Real r = 0;
  bool ok = true;
  switch (id) {
    case FunctionId::Round:
      // The number of arguments selects the rule for halves: @ROUND(2.5) goes to even and gives 2,
      // @ROUND(2.5,0) goes away from zero and gives 3.
      if (count == 2) {
        ok = RoundDigits(x[0], x[1], Rounding::Nearest, r);
        break;
      }
      [[fallthrough]];
    case FunctionId::Abs:
    case FunctionId::Atan:
    case FunctionId::Cos:
    case FunctionId::Exp:
    case FunctionId::Ln:
    case FunctionId::Sin:
    case FunctionId::Sqrt:
    case FunctionId::Sqr:
    case FunctionId::Trunc:
      ok = ApplyFunction(static_cast<Function>(id), x[0], r);
      break;
    case FunctionId::Not:
      r = x[0] == 0 ? 1 : 0;
      break;
    case FunctionId::True:
      r = 1;
      break;
    case FunctionId::False:
      r = 0;
      break;
    case FunctionId::Choose: {
      uint32_t n;
      // The choices start at x[1], so n indexes them directly: @CHOOSE(3.9,10,20,30) has the limit
      // 3, gets n = 3 and gives 30. The loop above has resolved every choice, so an error value in
      // one not chosen still spoils the call.
      ok = Ordinal(x[0], static_cast<uint32_t>(count - 1), n);
      if (ok) r = x[n];
      break;
    }
    case FunctionId::Int:
      r = std::floor(x[0]);
      break;
    case FunctionId::Mod:
      ok = x[1] != 0;
      if (ok) {
        // Rounding the quotient down gives the result the divisor's sign: for -7 and 3 it is -7 -
        // 3 * -3 = 2, for 7 and -3 it is 7 - -3 * -3 = -2.
        r = x[0] - x[1] * std::floor(x[0] / x[1]);
        // A remainder that rounding put on the divisor itself is 0.
        if (std::fabs(r) >= std::fabs(x[1])) r = 0;
      }
      break;
    case FunctionId::Power:
      // Zero has no negative power, and a negative base needs a whole exponent: -2 to the 3 is -8,
      // -8 to the 1/3 an error value. An overflowing power is left to SetValue.
      if (x[0] == 0 && x[1] < 0) {
        ok = false;
      } else if (x[0] < 0 && x[1] != std::trunc(x[1])) {
        ok = false;
      } else {
        r = std::pow(x[0], x[1]);
      }
      break;
    case FunctionId::Pi:
      r = 3.14159265358979323846264338327950288L;
      break;
    case FunctionId::Log: {
      const Real base = arg(1, 10);
      // Base 1 is refused because its logarithm, the divisor below, is 0.
      ok = x[0] > 0 && base > 0 && base != 1;
      if (ok) r = count == 1 ? std::log10(x[0]) : std::log(x[0]) / std::log(base);
      break;
    }
    case FunctionId::Log10:
      ok = x[0] > 0;
      if (ok) r = std::log10(x[0]);
      break;
    case FunctionId::Asin:
      ok = x[0] >= -1 && x[0] <= 1;
      if (ok) r = std::asin(x[0]);
      break;
    case FunctionId::Acos:
      ok = x[0] >= -1 && x[0] <= 1;
      if (ok) r = std::acos(x[0]);
      break;
    case FunctionId::Tan:
      r = std::tan(x[0]);
      break;
    case FunctionId::Atan2:
      ok = x[0] != 0 || x[1] != 0;
      // The call takes x before y, the reverse of std::atan2, hence the swap: @ATAN2(-1,0) is pi.
      if (ok) r = std::atan2(x[1], x[0]);
      break;
    case FunctionId::RoundUp:
      ok = RoundDigits(x[0], arg(1, 0), Rounding::Up, r);
      break;
    case FunctionId::RoundDown:
      ok = RoundDigits(x[0], arg(1, 0), Rounding::Down, r);
      break;
    case FunctionId::Sign:
      r = x[0] > 0 ? 1 : x[0] < 0 ? -1 : 0;
      break;
    case FunctionId::Rand:
      r = std::generate_canonical<Real, 64>(random_);
      // generate_canonical can round up to 1; the result has to stay below it.
      if (r >= 1) r = 0;
      break;
    case FunctionId::Pmt:
      ok = Payment(x[0], x[1], x[2], arg(3, 0), arg(4, 0), r);
      break;
    case FunctionId::Pv:
      ok = PresentValue(x[0], x[1], x[2], arg(3, 0), arg(4, 0), r);
      break;
    case FunctionId::Fv:
      ok = FutureValue(x[0], x[1], x[2], arg(3, 0), arg(4, 0), r);
      break;
    case FunctionId::Nper:
      ok = Periods(x[0], x[1], x[2], arg(3, 0), arg(4, 0), r);
      break;
    case FunctionId::Rate:
      ok = Rate(x[0], x[1], x[2], arg(3, 0), arg(4, 0), arg(5, 0.1L), r);
      break;
    case FunctionId::Date:
      ok = DateFunction(x[0], x[1], x[2], r);
      break;
    case FunctionId::Time:
      ok = TimeFunction(x[0], x[1], x[2], r);
      break;
    case FunctionId::Today:
      r = std::floor(SerialNow());
      break;
    case FunctionId::Now:
      r = SerialNow();
      break;
    case FunctionId::Year:
      ok = PartOfDate(x[0], DatePart::Year, r);
      break;
    case FunctionId::Month:
      ok = PartOfDate(x[0], DatePart::Month, r);
      break;
    case FunctionId::Day:
      ok = PartOfDate(x[0], DatePart::Day, r);
      break;
    case FunctionId::Hour:
      ok = PartOfDate(x[0], DatePart::Hour, r);
      break;
    case FunctionId::Minute:
      ok = PartOfDate(x[0], DatePart::Minute, r);
      break;
    case FunctionId::Second:
      ok = PartOfDate(x[0], DatePart::Second, r);
      break;
    case FunctionId::Weekday:
      ok = Weekday(x[0], arg(1, 1), r);
      break;
    case FunctionId::Days:
      // Each side drops its time of day first, so 2.1 and 1.9 are one day apart.
      r = std::floor(x[0]) - std::floor(x[1]);
      break;
    case FunctionId::EDate:
      ok = AddMonths(x[0], x[1], r);
      break;
    default:
      ok = false;
      break;
  }
  SetValue(out, ok, r);
}

// One pass feeds all the running totals whatever the function, and the switch at the end picks the
// one asked for. Plain values and cells go through the same `take`; labels are only counted, and
// the first error value ends the pass.
void FormulaParser::Aggregate(FunctionId id, Operand* args, int count, Operand& out) {
  // NPV's first argument is the rate, IRR's second the guess: plain numbers.
  Real rate = 0, guess = 0.1L;
  int from = 0, to = count;
  if (id == FunctionId::Npv) {
    Resolve(args[0]);
    if (args[0].error) return SetError(out);
    rate = args[0].value;
    from = 1;
  } else if (id == FunctionId::Irr && count == 2) {
    Resolve(args[1]);
    if (args[1].error) return SetError(out);
    guess = args[1].value;
    to = 1;
  }
  // Only these two need the numbers themselves; the others get by with running totals.
  const bool keep = id == FunctionId::Median || id == FunctionId::Irr;
  bool error = false, memory = true;
  uint64_t n = 0, labels = 0;
  Real sum = 0, product = 1, low = 0, high = 0, mean = 0, m2 = 0, npv = 0, factor = 1;
  bool all = true, any = false;
  if (keep) numbers_.clear();
  const auto take = [&](Real v) {
    ++n;
    sum += v;
    product *= v;
    // The first number replaces the initial 0, which therefore shows only when there were no
    // numbers: @MIN over an empty cell and a label is 0.
    if (n == 1 || v < low) low = v;
    if (n == 1 || v > high) high = v;
    // Running mean and sum of squared deviations, using the distance to the mean both before and
    // after its update. For 1, 2, 3, 4, m2 goes 0, 0.5, 2, 5, and @VAR gives 5 / 3.
    const Real delta = v - mean;
    mean += delta / static_cast<Real>(n);
    m2 += delta * (v - mean);
    if (v == 0) all = false;
    if (v != 0) any = true;
    if (id == FunctionId::Npv) {
      // Grows before it is used, so the first value is already discounted by one period: at 0.1,
      // 110 / 1.1 + 121 / 1.21 = 200. Empty cells and labels never get here and take up no period.
      factor *= 1 + rate;
      npv += v / factor;
    }
    if (keep) {
      try {
        numbers_.push_back(v);
      } catch (const std::bad_alloc&) {
        memory = false;
      }
    }
  };
  for (int i = from; i < to && !error && memory; ++i) {
    Operand& a = args[i];
    if (a.shape == Operand::Shape::Value) {
      if (a.error) {
        error = true;
      } else {
        take(a.value);
      }
      continue;
    }
    memory = EachCell(a, [&](const Cell* cell) {
      Real v;
      switch (Read(cell, v)) {
        case Reading::Number:
          take(v);
          return true;
        case Reading::Skip:
          ++labels;
          return true;
        case Reading::Error:
          // EachCell reports an early stop as success, so the captured flag is what carries the
          // error out.
          error = true;
          return false;
      }
      return true;
    });
  }
  if (error || !memory) return SetError(out);
  const Real count_ = static_cast<Real>(n);
  switch (id) {
    case FunctionId::Sum:
      return SetValue(out, true, sum);
    case FunctionId::Avg:
    case FunctionId::Average:
      return SetValue(out, n > 0, n > 0 ? sum / count_ : 0);
    case FunctionId::Min:
      return SetValue(out, true, low);
    case FunctionId::Max:
      return SetValue(out, true, high);
    case FunctionId::Count:
      return SetValue(out, true, count_);
    case FunctionId::CountA:
      return SetValue(out, true, count_ + static_cast<Real>(labels));
    case FunctionId::Product:
      // Without numbers the product would still be its starting 1.
      return SetValue(out, true, n > 0 ? product : 0);
    case FunctionId::Var:
      return SetValue(out, n > 1, n > 1 ? m2 / (count_ - 1) : 0);
    case FunctionId::Stdev:
      return SetValue(out, n > 1, n > 1 ? std::sqrt(m2 / (count_ - 1)) : 0);
    case FunctionId::Median: {
      if (n == 0) return SetError(out);
      const std::size_t half = numbers_.size() / 2;
      // Puts the upper middle number at `half` with nothing larger before it, so the lower middle
      // is the maximum of the front part. For 4, 1, 3, 2 these are 3 and 2, giving 2.5.
      std::nth_element(numbers_.begin(), numbers_.begin() + static_cast<std::ptrdiff_t>(half),
                       numbers_.end());
      const Real upper = numbers_[half];
      if (numbers_.size() % 2 == 1) return SetValue(out, true, upper);
      const Real lower = *std::max_element(
          numbers_.begin(), numbers_.begin() + static_cast<std::ptrdiff_t>(half));
      return SetValue(out, true, (lower + upper) / 2);
    }
    case FunctionId::And:
      // `all` starts true, so without the count an empty block would pass as true.
      return SetValue(out, n > 0, all ? 1 : 0);
    case FunctionId::Or:
      return SetValue(out, n > 0, any ? 1 : 0);
    case FunctionId::Npv:
      return SetValue(out, true, npv);
    case FunctionId::Irr: {
      Real r = 0;
      const bool ok = InternalRate(numbers_.data(), numbers_.size(), guess, r);
      return SetValue(out, ok, r);
    }
    default:
      return SetError(out);
  }
}

// The table stays a block and is never resolved; the other arguments become numbers first, and an
// error value in one ends the call. `find` then gives an index from 0 along the table's first
// column or row, which is turned into a cell or a position.
void FormulaParser::Lookup(FunctionId id, Operand* args, int count, Operand& out) {
  const int tableAt = FunctionOf(id).blockArgument;
  Operand& table = args[tableAt];
  if (table.shape == Operand::Shape::Value) return SetError(out);
  // A reference fills in only its first corner; this makes it a table of one row and one column.
  if (table.shape == Operand::Shape::Reference) table.second = table.first;
  const CellPos first = table.first, second = table.second;
  Real x[MaxArguments] = {};
  for (int i = 0; i < count; ++i) {
    if (i == tableAt) continue;
    Resolve(args[i]);
    if (args[i].error) return SetError(out);
    x[i] = args[i].value;
  }
  const uint32_t rows = uint32_t{second.row} - first.row + 1;
  const uint32_t columns = uint32_t{second.col} - first.col + 1;
  // The cell at index i (from 0) of a line of the table: down its first column or along its
  // first row.
  const auto lineCell = [&](bool down, uint32_t i) {
    return down ? CellPos{first.col, static_cast<uint16_t>(first.row + i)}
                : CellPos{static_cast<uint16_t>(first.col + i), first.row};
  };
  // Finds x along a line of `length` cells: exact (the first equal number), ascending (the
  // last number not above x, the line sorted up) or descending (the last number not below x,
  // the line sorted down). -1 when nothing fits.
  const auto find = [&](bool down, uint32_t length, Real key, int type) -> int64_t {
    const auto numberAt = [&](uint32_t i, Real& v) {
      const Cell* cell = cells->CellAt(lineCell(down, i));
      // `v` is assigned inside the last test, so it is set only once the cell is known to have a
      // value. An empty position is no match for 0 here, although LookupValue reads it as 0.
      return cell->HasValue() && !cell->HasError() && IsFinite(v = cell->Value());
    };
    if (type == 0) {
      for (uint32_t i = 0; i < length; ++i) {
        Real v;
        if (numberAt(i, v) && ApproxEqual(v, key)) return i;
      }
      return -1;
    }
    const auto fits = [&](Real v) { return type > 0 ? Compare(Token::LessEqual, v, key)
                                                    : Compare(Token::GreaterEqual, v, key); };
    // A sorted line of numbers is searched by halves; a line with anything else in it is read
    // from the start.
    uint32_t lo = 0, hi = length;  // the answer lies in [lo - 1, hi - 1]
    bool sorted = true;
    while (lo < hi) {
      // For the keys 10, 20, 30, 40 and x = 25, index 2 does not fit, so hi = 2; index 1 fits, so
      // lo = 2; the answer is index 1, the key 20. If nothing fits, lo stays 0 and the result is
      // -1.
      const uint32_t mid = lo + (hi - lo) / 2;
      Real v;
      if (!numberAt(mid, v)) {
        sorted = false;
        break;
      }
      if (fits(v)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (sorted) return static_cast<int64_t>(lo) - 1;
    int64_t last = -1;
    for (uint32_t i = 0; i < length; ++i) {
      Real v;
      // Gaps are passed over without ending the scan; the first number that does not fit ends it.
      if (!numberAt(i, v)) continue;
      if (!fits(v)) break;
      last = i;
    }
    return last;
  };
  Real value = 0;
  switch (id) {
    case FunctionId::VLookup:
    case FunctionId::HLookup: {
      const bool down = id == FunctionId::VLookup;
      uint32_t n;
      if (!Ordinal(x[2], down ? columns : rows, n)) return SetError(out);
      const bool approximate = count < 4 || x[3] != 0;
      const int64_t at = find(down, down ? rows : columns, x[0], approximate ? 1 : 0);
      if (at < 0) return SetError(out);
      const auto i = static_cast<uint32_t>(at);
      // Both n and the table's corner count from 1, hence the - 1. @VLOOKUP(25,D1..F4,2) has i = 1
      // and n = 2, which is column 5, row 2: the cell E2.
      const CellPos pos = down ? CellPos{static_cast<uint16_t>(first.col + n - 1),
                                         static_cast<uint16_t>(first.row + i)}
                               : CellPos{static_cast<uint16_t>(first.col + i),
                                         static_cast<uint16_t>(first.row + n - 1)};
      const bool ok = LookupValue(*cells, pos, value);
      return SetValue(out, ok, value);
    }
    case FunctionId::Index: {
      uint32_t row, column = 1;
      Real rowArg = x[1];
      if (count == 2 && rows == 1) {  // a single row is indexed along its columns
        if (!Ordinal(rowArg, columns, column)) return SetError(out);
        row = 1;
      } else {
        if (!Ordinal(rowArg, rows, row)) return SetError(out);
        // Without a third argument the column stays 1, so @INDEX(D1..F4,3) reads D3.
        if (count == 3 && !Ordinal(x[2], columns, column)) return SetError(out);
      }
      const CellPos pos{static_cast<uint16_t>(first.col + column - 1),
                        static_cast<uint16_t>(first.row + row - 1)};
      const bool ok = LookupValue(*cells, pos, value);
      return SetValue(out, ok, value);
    }
    case FunctionId::Match: {
      if (rows != 1 && columns != 1) return SetError(out);
      const bool down = columns == 1;
      const Real type = count == 3 ? x[2] : 1;
      // Only the sign of the type counts. @MATCH(35,D1..D4) over 10 to 40 finds index 2 and
      // returns 3, as positions are given from 1.
      const int64_t at = find(down, down ? rows : columns, x[0], type > 0 ? 1 : type < 0 ? -1 : 0);
      if (at < 0) return SetError(out);
      return SetValue(out, true, static_cast<Real>(at + 1));
    }
    default:
      return SetError(out);
  }
}

}  // namespace quorex
