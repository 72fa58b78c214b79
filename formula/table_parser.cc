// Invariants while Parse runs: stack[0 .. height-1] holds the entries pushed so far, with
// stack[0] in state 0 and 1 <= height <= StackSize; `position` is the index (from 1) of the
// first character after the look-ahead token. The look-ahead token's value is written straight
// into stack[height], the entry it becomes if it is shifted (into `current` when the stack is
// full). That is safe because a number, a cell or a function is only ever shifted in the state
// it was scanned in: every state reached by a reduction meets such a token with an error, so
// no reduction moves the stack between its scan and its shift.
//
// A reduction leaves its result in the first entry of its right-hand side, which then takes
// the state that follows; a run of one-entry rules without arithmetic only changes that state
// and is taken in one step (kUnitClosure, and kGotoClosure right after a reduction).
#include "formula/table_parser.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "cells/cell_name.h"
#include "formula/decimal_number.h"
#include "formula/formula_arithmetic.h"
#include "formula/formula_compiler.h"

namespace quorex {
namespace {

// The function names, in the order the scanner tries them and the order of `Function`.
constexpr std::string_view kFunctionNames[] = {
    "@ABS", "@ATAN", "@COS", "@EXP", "@LN", "@ROUND", "@SIN", "@SQRT", "@SQR", "@TRUNC",
};

// The tokens of one character; Bad for every other character.
constexpr std::array<TokenKind, 256> MakeSingleCharTokens() {
  std::array<TokenKind, 256> table{};
  for (auto& kind : table) kind = TokenKind::Bad;
  table['+'] = TokenKind::Plus;
  table['-'] = TokenKind::Minus;
  table['*'] = TokenKind::Times;
  table['/'] = TokenKind::Divide;
  table['^'] = TokenKind::Power;
  table[':'] = TokenKind::Range;
  table['('] = TokenKind::OpenParen;
  table[')'] = TokenKind::CloseParen;
  return table;
}
constexpr std::array<TokenKind, 256> kSingleCharTokens = MakeSingleCharTokens();

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace


inline Real TableParser::CellValue(CellPos pos) {
  const Cell* cell = cells->CellAt(pos);
  if (!cell->HasValue() || cell->HasError()) {
    mathError = true;
    return 0;
  }
  const Real v = cell->Value();
  if (!IsFinite(v)) {
    mathError = true;
    return 0;
  }
  return v;
}

inline void TableParser::Scan(StackEntry& slot) {
  std::size_t i = position - 1u;  // 0-based index into chars
  while (i < length && chars[i] == ' ') ++i;
  if (i >= length) {
    position = static_cast<uint16_t>(i + 1);
    token = TokenKind::End;
    tokenLength = 0;
    return;
  }
  const TokenKind single = kSingleCharTokens[static_cast<unsigned char>(chars[i])];
  if (single != TokenKind::Bad) {
    token = single;
    position = static_cast<uint16_t>(i + 2);
    tokenLength = 1;
    return;
  }
  // Most numbers are short whole numbers: read those at once.
  if (IsDigit(chars[i])) {
    uint64_t whole = 0;
    std::size_t k = i;
    while (k < length && k - i < 18 && IsDigit(chars[k])) {
      whole = whole * 10 + static_cast<uint64_t>(chars[k] - '0');
      ++k;
    }
    const char next = k < length ? chars[k] : ' ';
    if (!IsDigit(next) && next != '.' && next != 'E' && next != 'e') {
      token = TokenKind::Number;
      slot.value = static_cast<Real>(static_cast<int64_t>(whole));  // below 10^18: exact
      badNumber = false;
      position = static_cast<uint16_t>(k + 1);
      tokenLength = static_cast<uint16_t>(k - i);
      return;
    }
  }
  ScanOperand(i, slot);
}

inline bool TableParser::Reduce(Rule rule, StackEntry* rhs) {
  Real result = 0;
  bool checkFinite = false;
  switch (rule) {
    case Rule::Add:  // E -> E + T
      result = rhs[0].value + rhs[2].value;
      checkFinite = true;
      break;
    case Rule::Subtract:  // E -> E - T
      result = rhs[0].value - rhs[2].value;
      checkFinite = true;
      break;
    case Rule::Multiply:  // T -> T * F
      result = rhs[0].value * rhs[2].value;
      checkFinite = true;
      break;
    case Rule::Divide:  // T -> T / F
      if (rhs[2].value == 0) {
        mathError = true;
        result = 0;
      } else {
        result = rhs[0].value / rhs[2].value;
        checkFinite = true;
      }
      break;
    case Rule::Power:  // F -> G ^ F
      result = Power(rhs[0].value, rhs[2].value);
      break;
    case Rule::Negate:  // G -> - H
      result = -rhs[1].value;
      break;
    case Rule::BlockSum:  // H -> cell range cell
      result = BlockSum(rhs[0].cell, rhs[2].cell);
      if (error != SyntaxError::None) return false;
      break;
    case Rule::CellValue:  // K -> cell
      result = CellValue(rhs[0].cell);
      break;
    case Rule::Parens:  // K -> ( E )
      result = rhs[1].value;
      break;
    case Rule::Call:  // K -> function ( E )
      result = Apply(rhs[0].function, rhs[2].value);
      break;
    case Rule::EFromT:  // E -> T
    case Rule::TFromF:  // T -> F
    case Rule::FFromG:  // F -> G
    case Rule::GFromH:  // G -> H
    case Rule::HFromK:  // H -> K
    case Rule::Number:  // K -> number
      return true;      // the one entry keeps its value
  }
  if (checkFinite && !IsFinite(result)) {
    mathError = true;
    result = 0;
  }
  rhs[0].value = result;
  return true;
}

ParseResult TableParser::Parse() {
  std::string_view s = text->View();
  ParseResult result;
  if (s.size() == 2 && s[0] == '\\') {
    result.kind = CellKind::Repeat;
    return result;
  }
  if (!s.empty() && (s[0] == '\'' || s[0] == ' ')) {
    result.kind = CellKind::Text;
    return result;
  }
  if (!s.empty() && s[0] == '+') {
    text->Delete(1, 1);
    s = text->View();
  }
  chars = s.data();
  length = static_cast<uint16_t>(s.size());

  // The bottom entry stands for the start; no rule reads its value.
  stack[0].state = 0;
  // The loop keeps the stack height and the top entry's state in locals and writes entries
  // field by field: the next action then depends on no memory just written.
  unsigned height = 1;
  unsigned state = 0;
  Scan(Slot(height));
  for (;;) {
    const Action& action = kActions[state][static_cast<std::size_t>(token)];
    if (action.kind == Action::Shift) {
      if (height == StackSize) {
        error = SyntaxError::StackOverflow;
        break;
      }
      state = action.argument;
      stack[height++].state = action.argument;  // the token's value is in place already
      if (compiler != nullptr && token == TokenKind::Number) {
        compiler->Number(stack[height - 1].value, !badNumber);
      }
      Scan(Slot(height));
    } else if (action.kind == Action::Reduce) {
      if (!action.computes) {
        // A run of one-entry reductions that only rename the top entry, in one step.
        state = kUnitClosure[stack[height - 2].state][state][static_cast<std::size_t>(token)];
        stack[height - 1].state = static_cast<uint8_t>(state);
        continue;
      }
      const unsigned base = height - action.length;
      if (!Reduce(static_cast<Rule>(action.argument), &stack[base])) break;
      if (compiler != nullptr) compiler->Reduced(static_cast<Rule>(action.argument), &stack[base]);
      height = base + 1;
      state = kGotoClosure[static_cast<std::size_t>(action.symbol)][stack[base - 1].state]
                          [static_cast<std::size_t>(token)];
      stack[base].state = static_cast<uint8_t>(state);
    } else if (action.kind == Action::Accept) {
      top = static_cast<uint8_t>(height);
      result.kind = hasReference ? CellKind::Formula : CellKind::Value;
      result.valueError = mathError;
      result.value = mathError ? 0 : stack[height - 1].value;
      return result;
    } else {
      error = static_cast<SyntaxError>(action.argument);
      if (action.back) position = static_cast<uint16_t>(position - tokenLength);
      break;
    }
  }
  top = static_cast<uint8_t>(height);
  if (error == SyntaxError::BadCellRange) position = static_cast<uint16_t>(position - tokenLength);
  result.error = error;
  result.position = position;
  return result;
}

ParseResult TableParser::ParseCompiling(FormulaCompiler& formulaCompiler) {
  compiler = &formulaCompiler;
  const ParseResult result = Parse();
  compiler = nullptr;
  return result;
}

void TableParser::ScanOperand(std::size_t i, StackEntry& slot) {
  const std::size_t start = i;
  const char c = chars[i];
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
        const std::optional<Real> number = ReadDecimal(view.substr(i, end - i));
        slot.value = number.value_or(0);
        badNumber = !number;
        if (badNumber) mathError = true;
        i = end;
      }
    }
  } else if (c == '@') {
    token = TokenKind::Bad;
    for (std::size_t f = 0; f < std::size(kFunctionNames); ++f) {
      const std::string_view name = kFunctionNames[f];
      if (length - i < name.size()) continue;
      std::size_t k = 1;  // the '@' already matched
      while (k < name.size() && Upper(chars[i + k]) == name[k]) ++k;
      if (k == name.size()) {
        token = TokenKind::Function;
        slot.function = static_cast<Function>(f);
        i += name.size();
        break;
      }
    }
  } else if (IsLetter(c)) {
    token = TokenKind::Bad;
    const CellName name =
        ParseCellName(std::string_view(chars, length), static_cast<int>(i + 1), maxColumn, maxRow);
    if (name.ok) {
      token = TokenKind::Cell;
      slot.cell = name.pos;
      hasReference = true;
      i += static_cast<std::size_t>(name.length);
    }
  } else {
    token = TokenKind::Bad;  // any other character
  }
  position = static_cast<uint16_t>(i + 1);
  tokenLength = static_cast<uint16_t>(i - start);
}

Real TableParser::BlockSum(CellPos first, CellPos second) {
  // A single row needs its columns in order, a single column its rows, a rectangle both:
  // in every shape that is the same pair of conditions.
  if (first.col > second.col || first.row > second.row) {
    error = SyntaxError::BadCellRange;
    return 0;
  }
  // A visit over the table costs about what a lookup of one position does, and the sparse
  // sum makes one visit for every FoundRoom cells inside the block: it is taken whenever the
  // block has more positions than that could ever cost.
  const uint64_t area =
      (uint64_t{second.col} - first.col + 1) * (uint64_t{second.row} - first.row + 1);
  const uint64_t stored = static_cast<uint64_t>(cells->Count());
  if (area > stored * (1 + stored / FoundRoom) + 64) return SparseBlockSum(first, second);
  Real sum = 0;
  for (uint32_t row = first.row; row <= second.row; ++row) {
    for (uint32_t col = first.col; col <= second.col; ++col) {
      sum += CellValue({static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
      // Once one cell is not a number the sum is an error value whatever the rest holds.
      if (mathError) return 0;
    }
  }
  if (!IsFinite(sum)) {
    mathError = true;
    return 0;
  }
  return sum;
}

// The same value as the walk over every position, row by row: the stored cells are added in
// the walk's order, and what the walk adds besides is +0 for each empty position. Adding +0
// leaves every sum unchanged except -0, and the sum is never -0: it starts at +0, and a
// rounded sum is -0 only when both operands are (an exact cancellation gives +0). An error
// anywhere in the block makes the sum an error value whatever the order, so the first visit
// settles that for every cell.
Real TableParser::SparseBlockSum(CellPos first, CellPos second) {
  const auto inBlock = [&](CellPos pos) {
    return pos.col >= first.col && pos.col <= second.col && pos.row >= first.row &&
           pos.row <= second.row;
  };
  const auto keyOf = [](CellPos pos) { return uint32_t{pos.row} << 16 | pos.col; };
  // found[0 .. n) holds the cells of smallest keys from `low` on, as a heap with the largest
  // key on top once it is full.
  const auto byKey = [](const FoundCell& a, const FoundCell& b) { return a.key < b.key; };
  uint64_t low = keyOf(first);
  bool firstVisit = true;
  Real sum = 0;
  for (;;) {
    std::size_t n = 0;
    cells->VisitCells([&](const Cell* cell) {
      if (!inBlock(cell->pos)) return;
      if (firstVisit && (!cell->HasValue() || cell->HasError() || !IsFinite(cell->Value()))) {
        mathError = true;
      }
      const uint32_t key = keyOf(cell->pos);
      if (key < low) return;
      if (n < FoundRoom) {
        found[n++] = FoundCell{key, cell};
        if (n == FoundRoom) std::make_heap(found.begin(), found.end(), byKey);
      } else if (key < found.front().key) {
        std::pop_heap(found.begin(), found.end(), byKey);
        found.back() = FoundCell{key, cell};
        std::push_heap(found.begin(), found.end(), byKey);
      }
    });
    if (mathError) return 0;
    firstVisit = false;
    std::sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), byKey);
    for (std::size_t i = 0; i < n; ++i) sum += found[i].cell->Value();
    // Fewer than the room holds: every cell from `low` on was among them.
    if (n < FoundRoom) break;
    low = uint64_t{found[n - 1].key} + 1;
  }
  if (!IsFinite(sum)) {
    mathError = true;
    return 0;
  }
  return sum;
}

Real TableParser::Power(Real base, Real exponent) {
  Real result;
  if (!PowerOf(base, exponent, result)) mathError = true;
  return result;
}

Real TableParser::Apply(Function function, Real x) {
  Real result;
  if (!ApplyFunction(function, x, result)) mathError = true;
  return result;
}

}  // namespace quorex
