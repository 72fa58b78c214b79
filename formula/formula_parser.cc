// Invariants while Parse runs: stack[0 .. top-1] holds the entries pushed so far, with
// stack[0] in state 0 and 1 <= top <= StackSize; `position` is the index (from 1) of the first
// character after the look-ahead token; `current` holds the look-ahead token's value until it
// is shifted. Only operator, parenthesis and end tokens are ever looked at while reductions
// happen (every state that reduces is followed by one of them or by an error), so a reduction
// may reuse `current` without losing a token value that is still needed.
#include "formula/formula_parser.h"

#include <cmath>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "console/cell_prompts.h"
#include "console/message_line.h"
#include "formula/decimal_number.h"

namespace quorex {
namespace {

// The function names, in the order the scanner tries them and the order of `Function`.
constexpr std::string_view kFunctionNames[] = {
    "@ABS", "@ATAN", "@COS", "@EXP", "@LN", "@ROUND", "@SIN", "@SQRT", "@SQR", "@TRUNC",
};

// The syntax error messages, numbered from 1.
constexpr std::string_view kSyntaxErrors[] = {
    "Parser stack overflow",
    "Bad cell range",
    "Expected expression",
    "Expected operator",
    "Expected open paren",
    "Expected cell",
    "Expected operator or closed paren",
};

// The bound of ln(base) * exponent for a power and of x for @EXP: e^11356 is still a finite
// 80-bit real.
constexpr Real ExpLimit = 11356;
// The range of @ROUND and @TRUNC.
constexpr Real WholeLimit = 1E9L;
// The range of @SQR: its square stays finite.
constexpr Real SquareLimit = 1E2466L;
// Whole exponents up to this size are computed by repeated multiplication.
constexpr Real MaxWholeExponent = 4294967296.0L;

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// base^n for a whole n >= 1 by repeated squaring: exact whenever the result is a whole number
// that fits the mantissa, and within a few units in the last place otherwise.
Real WholePower(Real base, uint64_t n) {
  Real result = 1;
  for (;;) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n == 0) return result;
    base *= base;
  }
}

}  // namespace

FormulaParser formulaParser;

std::string_view FunctionName(Function function) {
  return kFunctionNames[static_cast<std::size_t>(function)];
}

std::string_view SyntaxErrorMessage(int errorNumber) {
  if (errorNumber < 1 || errorNumber > static_cast<int>(std::size(kSyntaxErrors))) return {};
  return kSyntaxErrors[errorNumber - 1];
}

FormulaParser::FormulaParser() : reportError(&ShowError) {}

void FormulaParser::Init(const CellTable& cells, TextBuffer& text, uint16_t maxColumn,
                         uint16_t maxRow) {
  this->cells = &cells;
  this->text = &text;
  this->maxColumn = maxColumn;
  this->maxRow = maxRow;
  position = 1;
  top = 0;
  errorNumber = 0;
  mathError = false;
  hasReference = false;
  valueError = false;
}

bool FormulaParser::Parse() {
  std::string_view s = text->View();
  kind = 0;
  value = 0;
  if (s.size() == 2 && s[0] == '\\') {
    kind = static_cast<uint8_t>(CellKind::Repeat);
    return true;
  }
  if (!s.empty() && (s[0] == '\'' || s[0] == ' ')) {
    kind = static_cast<uint8_t>(CellKind::Text);
    return true;
  }
  if (!s.empty() && s[0] == '+') {
    text->Delete(1, 1);
    s = text->View();
  }
  chars = s.data();
  length = static_cast<uint16_t>(s.size());

  current = StackEntry{};
  Push();
  Scan();
  while (errorNumber == 0) {
    const Action action = kActions[stack[top - 1].state][static_cast<std::size_t>(token)];
    switch (action.kind) {
      case Action::Shift:
        current.state = action.argument;
        if (Push()) Scan();
        break;
      case Action::Reduce:
        Reduce(action.argument);
        break;
      case Action::Accept:
        kind = static_cast<uint8_t>(hasReference ? CellKind::Formula : CellKind::Value);
        valueError = mathError;
        value = mathError ? 0 : stack[top - 1].value;
        return true;
      case Action::Error:
        errorNumber = action.argument;
        if (action.back) position = static_cast<uint16_t>(position - tokenLength);
        break;
    }
  }
  if (errorNumber == 2) position = static_cast<uint16_t>(position - tokenLength);
  if (reportError != nullptr) reportError(SyntaxErrorMessage(errorNumber));
  return false;
}

void FormulaParser::Scan() {
  std::size_t i = position - 1u;  // 0-based index into chars
  while (i < length && chars[i] == ' ') ++i;
  const std::size_t start = i;
  position = static_cast<uint16_t>(i + 1);
  if (i >= length) {
    token = TokenKind::End;
    tokenLength = 0;
    return;
  }
  const char c = Upper(chars[i]);
  if (IsDigit(c) || c == '.') {
    if (c == '.' && i + 1 < length && chars[i + 1] == '.') {
      token = TokenKind::Range;
      i += 2;
    } else {
      const std::string_view view(chars, length);
      const std::size_t end = NumberTokenEnd(view, i);
      if (end == i) {
        token = TokenKind::Bad;
      } else {
        token = TokenKind::Number;
        if (!ReadDecimal(view.substr(i, end - i), current.value)) mathError = true;
        i = end;
      }
    }
  } else if (IsLetter(c) || c == '@') {
    token = TokenKind::Bad;
    if (c == '@') {
      for (std::size_t f = 0; f < std::size(kFunctionNames); ++f) {
        const std::string_view name = kFunctionNames[f];
        if (length - i < name.size()) continue;
        std::size_t k = 1;  // the '@' already matched
        while (k < name.size() && Upper(chars[i + k]) == name[k]) ++k;
        if (k == name.size()) {
          token = TokenKind::Function;
          current.function = static_cast<Function>(f);
          i += name.size();
          break;
        }
      }
    } else {
      const CellName name = ParseCellName(std::string_view(chars, length), static_cast<int>(i + 1),
                                          maxColumn, maxRow);
      if (name.ok) {
        token = TokenKind::Cell;
        current.cell = name.pos;
        hasReference = true;
        i += static_cast<std::size_t>(name.length);
      }
    }
  } else {
    switch (c) {
      case '+':
        token = TokenKind::Plus;
        break;
      case '-':
        token = TokenKind::Minus;
        break;
      case '*':
        token = TokenKind::Times;
        break;
      case '/':
        token = TokenKind::Divide;
        break;
      case '^':
        token = TokenKind::Power;
        break;
      case ':':
        token = TokenKind::Range;
        break;
      case '(':
        token = TokenKind::OpenParen;
        break;
      case ')':
        token = TokenKind::CloseParen;
        break;
      default:
        token = TokenKind::Bad;
        break;
    }
    if (token != TokenKind::Bad) ++i;
  }
  position = static_cast<uint16_t>(i + 1);
  tokenLength = static_cast<uint16_t>(i - start);
}

bool FormulaParser::Push() {
  if (top == StackSize) {
    errorNumber = 1;
    return false;
  }
  stack[top++] = current;
  return true;
}

void FormulaParser::Reduce(int rule) {
  const Rule& production = kRules[static_cast<std::size_t>(rule)];
  const int base = top - production.length;
  const StackEntry* rhs = &stack[static_cast<std::size_t>(base)];
  Real result = 0;
  bool checkFinite = false;
  switch (rule) {
    case 1:
      result = rhs[0].value + rhs[2].value;
      checkFinite = true;
      break;
    case 2:
      result = rhs[0].value - rhs[2].value;
      checkFinite = true;
      break;
    case 4:
      result = rhs[0].value * rhs[2].value;
      checkFinite = true;
      break;
    case 5:
      if (rhs[2].value == 0) {
        mathError = true;
      } else {
        result = rhs[0].value / rhs[2].value;
        checkFinite = true;
      }
      break;
    case 7:
      result = Power(rhs[0].value, rhs[2].value);
      break;
    case 9:
      result = -rhs[1].value;
      break;
    case 11:
      result = BlockSum(rhs[0].cell, rhs[2].cell);
      if (errorNumber != 0) return;
      break;
    case 13:
      result = CellValue(rhs[0].cell);
      break;
    case 14:
      result = rhs[1].value;
      break;
    case 16:
      result = Apply(rhs[0].function, rhs[2].value);
      break;
    default:  // 3, 6, 8, 10, 12, 15: the one entry's value
      result = rhs[0].value;
      break;
  }
  if (checkFinite && !std::isfinite(result)) {
    mathError = true;
    result = 0;
  }
  top = static_cast<uint8_t>(base);
  current.value = result;
  current.state = kGotos[static_cast<std::size_t>(production.symbol)][stack[top - 1].state];
  Push();  // cannot overflow: the right-hand side took at least one entry off
}

Real FormulaParser::CellValue(CellPos pos) {
  const Cell* cell = cells->CellAt(pos);
  if (!cell->HasValue() || cell->HasError()) {
    mathError = true;
    return 0;
  }
  const Real v = cell->Value();
  if (!std::isfinite(v)) {
    mathError = true;
    return 0;
  }
  return v;
}

Real FormulaParser::BlockSum(CellPos first, CellPos second) {
  // A single row needs its columns in order, a single column its rows, a rectangle both:
  // in every shape that is the same pair of conditions.
  if (first.col > second.col || first.row > second.row) {
    errorNumber = 2;
    return 0;
  }
  Real sum = 0;
  for (uint32_t row = first.row; row <= second.row; ++row) {
    for (uint32_t col = first.col; col <= second.col; ++col) {
      sum += CellValue({static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
      // Once one cell is not a number the sum is an error value whatever the rest holds.
      if (mathError) return 0;
    }
  }
  if (!std::isfinite(sum)) {
    mathError = true;
    return 0;
  }
  return sum;
}

Real FormulaParser::Power(Real base, Real exponent) {
  if (!(base > 0)) {
    mathError = true;
    return 0;
  }
  const Real t = std::log(base) * exponent;
  if (!(t >= -ExpLimit && t <= ExpLimit)) {
    mathError = true;
    return 0;
  }
  // e^(ln(base) * exponent) misses whole results by a unit in the last place (10^3 comes out
  // just below 1000); whole exponents are multiplied out instead.
  const Real magnitude = std::fabs(exponent);
  if (magnitude <= MaxWholeExponent && std::trunc(exponent) == exponent) {
    if (magnitude == 0) return 1;
    const Real power = WholePower(base, static_cast<uint64_t>(magnitude));
    return exponent < 0 ? 1 / power : power;
  }
  return std::exp(t);
}

Real FormulaParser::Apply(Function function, Real x) {
  switch (function) {
    case Function::Abs:
      return std::fabs(x);
    case Function::Atan:
      return std::atan(x);
    case Function::Cos:
      return std::cos(x);
    case Function::Exp:
      if (x >= -ExpLimit && x <= ExpLimit) return std::exp(x);
      break;
    case Function::Ln:
      if (x > 0) return std::log(x);
      break;
    case Function::Round:
      if (x >= -WholeLimit && x <= WholeLimit) return std::nearbyint(x);
      break;
    case Function::Sin:
      return std::sin(x);
    case Function::Sqrt:
      if (x >= 0) return std::sqrt(x);
      break;
    case Function::Sqr:
      if (x >= -SquareLimit && x <= SquareLimit) return x * x;
      break;
    case Function::Trunc:
      if (x >= -WholeLimit && x <= WholeLimit) return std::trunc(x);
      break;
  }
  mathError = true;
  return 0;
}

}  // namespace quorex
