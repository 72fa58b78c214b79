/*
 * Finds functions in two ways, both over one constant table: by number, where an id is used
 * directly as an index, and by text, where the letter after the '@' picks a short list of
 * candidates and the longest match wins. The letter lists are worked out from the table at compile
 * time, so they follow it without upkeep. Static assertions hold the table to the order of
 * FunctionId and the lists to their room. Results point into the static table, so they stay valid
 * and callers never free them.
 */
#include "formula/function_table.h"

#include <array>
#include <cstddef>

namespace quorex {
namespace {

using Style = ArgumentStyle;
// Ties the open-ended entries to the call limit of 30, so "@SUM" takes 1 to 30 arguments.
constexpr uint8_t Any = MaxArguments;

// Every function, in the order of FunctionId.
constexpr FunctionEntry kFunctions[] = {
    {"@ABS", FunctionId::Abs, 1, 1, Style::Numbers, 0, false},
    {"@ATAN", FunctionId::Atan, 1, 1, Style::Numbers, 0, false},
    {"@COS", FunctionId::Cos, 1, 1, Style::Numbers, 0, false},
    {"@EXP", FunctionId::Exp, 1, 1, Style::Numbers, 0, false},
    {"@LN", FunctionId::Ln, 1, 1, Style::Numbers, 0, false},
    {"@ROUND", FunctionId::Round, 1, 2, Style::Numbers, 0, false},
    {"@SIN", FunctionId::Sin, 1, 1, Style::Numbers, 0, false},
    {"@SQRT", FunctionId::Sqrt, 1, 1, Style::Numbers, 0, false},
    {"@SQR", FunctionId::Sqr, 1, 1, Style::Numbers, 0, false},
    {"@TRUNC", FunctionId::Trunc, 1, 1, Style::Numbers, 0, false},
    {"@SUM", FunctionId::Sum, 1, Any, Style::Aggregate, 0, false},
    {"@AVG", FunctionId::Avg, 1, Any, Style::Aggregate, 0, false},
    {"@AVERAGE", FunctionId::Average, 1, Any, Style::Aggregate, 0, false},
    {"@MIN", FunctionId::Min, 1, Any, Style::Aggregate, 0, false},
    {"@MAX", FunctionId::Max, 1, Any, Style::Aggregate, 0, false},
    {"@COUNT", FunctionId::Count, 1, Any, Style::Aggregate, 0, false},
    {"@COUNTA", FunctionId::CountA, 1, Any, Style::Aggregate, 0, false},
    {"@PRODUCT", FunctionId::Product, 1, Any, Style::Aggregate, 0, false},
    {"@STDEV", FunctionId::Stdev, 1, Any, Style::Aggregate, 0, false},
    {"@VAR", FunctionId::Var, 1, Any, Style::Aggregate, 0, false},
    {"@MEDIAN", FunctionId::Median, 1, Any, Style::Aggregate, 0, false},
    {"@IF", FunctionId::If, 2, 3, Style::Numbers, 0, false},
    {"@AND", FunctionId::And, 1, Any, Style::Aggregate, 0, false},
    {"@OR", FunctionId::Or, 1, Any, Style::Aggregate, 0, false},
    {"@NOT", FunctionId::Not, 1, 1, Style::Numbers, 0, false},
    {"@ISERR", FunctionId::IsErr, 1, 1, Style::Numbers, 0, false},
    {"@IFERR", FunctionId::IfErr, 2, 2, Style::Numbers, 0, false},
    {"@TRUE", FunctionId::True, 0, 0, Style::Numbers, 0, false},
    {"@FALSE", FunctionId::False, 0, 0, Style::Numbers, 0, false},
    {"@VLOOKUP", FunctionId::VLookup, 3, 4, Style::Lookup, 1, false},
    {"@HLOOKUP", FunctionId::HLookup, 3, 4, Style::Lookup, 1, false},
    {"@INDEX", FunctionId::Index, 2, 3, Style::Lookup, 0, false},
    {"@MATCH", FunctionId::Match, 2, 3, Style::Lookup, 1, false},
    {"@CHOOSE", FunctionId::Choose, 2, Any, Style::Numbers, 0, false},
    {"@INT", FunctionId::Int, 1, 1, Style::Numbers, 0, false},
    {"@MOD", FunctionId::Mod, 2, 2, Style::Numbers, 0, false},
    {"@POWER", FunctionId::Power, 2, 2, Style::Numbers, 0, false},
    {"@PI", FunctionId::Pi, 0, 0, Style::Numbers, 0, false},
    {"@LOG", FunctionId::Log, 1, 2, Style::Numbers, 0, false},
    {"@LOG10", FunctionId::Log10, 1, 1, Style::Numbers, 0, false},
    {"@ASIN", FunctionId::Asin, 1, 1, Style::Numbers, 0, false},
    {"@ACOS", FunctionId::Acos, 1, 1, Style::Numbers, 0, false},
    {"@TAN", FunctionId::Tan, 1, 1, Style::Numbers, 0, false},
    {"@ATAN2", FunctionId::Atan2, 2, 2, Style::Numbers, 0, false},
    {"@ROUNDUP", FunctionId::RoundUp, 1, 2, Style::Numbers, 0, false},
    {"@ROUNDDOWN", FunctionId::RoundDown, 1, 2, Style::Numbers, 0, false},
    {"@SIGN", FunctionId::Sign, 1, 1, Style::Numbers, 0, false},
    {"@RAND", FunctionId::Rand, 0, 0, Style::Numbers, 0, true},
    {"@PMT", FunctionId::Pmt, 3, 5, Style::Numbers, 0, false},
    {"@PV", FunctionId::Pv, 3, 5, Style::Numbers, 0, false},
    {"@FV", FunctionId::Fv, 3, 5, Style::Numbers, 0, false},
    {"@NPER", FunctionId::Nper, 3, 5, Style::Numbers, 0, false},
    {"@RATE", FunctionId::Rate, 3, 6, Style::Numbers, 0, false},
    {"@NPV", FunctionId::Npv, 2, Any, Style::Aggregate, 0, false},
    {"@IRR", FunctionId::Irr, 1, 2, Style::Aggregate, 0, false},
    {"@DATE", FunctionId::Date, 3, 3, Style::Numbers, 0, false},
    {"@TIME", FunctionId::Time, 3, 3, Style::Numbers, 0, false},
    {"@TODAY", FunctionId::Today, 0, 0, Style::Numbers, 0, true},
    {"@NOW", FunctionId::Now, 0, 0, Style::Numbers, 0, true},
    {"@YEAR", FunctionId::Year, 1, 1, Style::Numbers, 0, false},
    {"@MONTH", FunctionId::Month, 1, 1, Style::Numbers, 0, false},
    {"@DAY", FunctionId::Day, 1, 1, Style::Numbers, 0, false},
    {"@WEEKDAY", FunctionId::Weekday, 1, 2, Style::Numbers, 0, false},
    {"@HOUR", FunctionId::Hour, 1, 1, Style::Numbers, 0, false},
    {"@MINUTE", FunctionId::Minute, 1, 1, Style::Numbers, 0, false},
    {"@SECOND", FunctionId::Second, 1, 1, Style::Numbers, 0, false},
    {"@DAYS", FunctionId::Days, 2, 2, Style::Numbers, 0, false},
    {"@EDATE", FunctionId::EDate, 2, 2, Style::Numbers, 0, false},
};

// Compares positions with ids because FunctionOf and FunctionName index by number without
// searching. Putting "@SQR" before "@SQRT", for example, stops the build here instead of giving
// one function the other's entry.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
    if (static_cast<std::size_t>(kFunctions[i].id) != i) return false;
  }
  return true;
}
static_assert(InIdOrder());

// Shifts only ASCII letters, by their fixed distance of 32 ('a' 97 to 'A' 65), so no locale
// matters and other bytes pass unchanged.
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The functions by the first letter of their names: kByLetter[l] lists the indices into
// kFunctions of the names whose letter after the '@' is 'A' + l, ended by 0xFF.
constexpr std::size_t LetterRoom = 12;
using LetterTable = std::array<std::array<uint8_t, LetterRoom>, 26>;
// Appends indices in table order: the row for L becomes 4, 38, 39 ("@LN", "@LOG", "@LOG10"), then
// 0xFF. Rows are not sorted by length, which is why FunctionNameAt compares lengths.
constexpr LetterTable MakeByLetter() {
  LetterTable table{};
  // Must come before the filling loop: a zeroed slot would read as index 0, "@ABS", and not as
  // free.
  for (auto& row : table) row.fill(0xFF);
  for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
    // A table name needs an upper-case letter after its '@'; anything else would index outside the
    // 26 rows.
    auto& row = table[static_cast<std::size_t>(kFunctions[i].name[1] - 'A')];
    std::size_t n = 0;
    while (row[n] != 0xFF) ++n;
    // Indices must stay below 255, since 0xFF is the end mark and the cast keeps eight bits.
    row[n] = static_cast<uint8_t>(i);
  }
  return table;
}
constexpr LetterTable kByLetter = MakeByLetter();
// Twelve names under one letter would fill the row and leave no end mark, so 11 is the limit until
// LetterRoom grows.
static_assert([] {
  for (const auto& row : kByLetter) {
    if (row[LetterRoom - 1] != 0xFF) return false;  // room for the end mark
  }
  return true;
}());

}  // namespace

const FunctionEntry* FunctionNameAt(std::string_view text, std::size_t at) {
  const FunctionEntry* best = nullptr;
  if (at + 1 >= text.size() || text[at] != '@') return nullptr;
  const char letter = Upper(text[at + 1]);
  if (letter < 'A' || letter > 'Z') return nullptr;
  for (const uint8_t index : kByLetter[static_cast<std::size_t>(letter - 'A')]) {
    if (index == 0xFF) break;
    const FunctionEntry& entry = kFunctions[index];
    const std::string_view name = entry.name;
    // Keeps the comparison loop below from reading past the end of the text.
    if (text.size() - at < name.size()) continue;
    // For "@ATAN2" the match "@ATAN" is later replaced by the longer name; for "@SQRT" the later,
    // shorter "@SQR" is passed over here.
    if (best != nullptr && name.size() <= best->name.size()) continue;
    std::size_t k = 1;
    while (k < name.size() && Upper(text[at + k]) == name[k]) ++k;
    if (k == name.size()) best = &entry;
  }
  return best;
}

// There is no range check: the id must be one that has an entry.
const FunctionEntry& FunctionOf(FunctionId id) { return kFunctions[static_cast<std::size_t>(id)]; }

// Relies on Function numbering its members like the first ten of FunctionId.
std::string_view FunctionName(Function function) {
  return kFunctions[static_cast<std::size_t>(function)].name;
}

}  // namespace quorex
