// Invariants while a text is read: `h` in each reading function is the number of entries the
// table parser's stack would hold below the construct being read (1 at the start, for the
// bottom entry), so that every token is pushed (Shift) at the height the table parser pushes
// it and the stack limit falls on the same token. The scanner's look-ahead token is the first
// one not yet taken, exactly as the table parser's look-ahead, so an error is found at the
// same token and leaves the same cursor place. Every operand is computed as soon as it is
// read, and the compiler is told of each computation in the table parser's order of
// reductions (a post-order of the same tree).
//
// A text is first read as the arithmetic language; the first token of the extended language
// stops that reading and the text is read again, wide. So is a text whose arithmetic reading
// ran out of stack while a later part of it holds such a token.
#include "formula/formula_parser.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/real10.h"
#include "cells/text_buffer.h"
#include "formula/formula_arithmetic.h"
#include "formula/compiled_run.h"
#include "formula/formula_compiler.h"
#include "formula/numeric_functions.h"

namespace quorex {
namespace {

}  // namespace

FormulaParser::FormulaParser() : random_(std::random_device{}()) {}

ParseResult FormulaParser::Parse() {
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
  wide_ = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '=')) {
    wide_ = s[0] == '=';
    text->Delete(1, 1);
    s = text->View();
  }
  if (wide_ && compiler_ != nullptr) compiler_->BeginExtended();
  Operand value;
  bool ok = ParseAll(value);
  if (!ok && !wide_ &&
      (restart_ || (error_ == SyntaxError::StackOverflow &&
                    HasExtendedToken(s, scan_.position, maxColumn, maxRow)))) {
    wide_ = true;
    if (compiler_ != nullptr) compiler_->BeginExtended();
    ok = ParseAll(value);
  }
  if (!ok) {
    result.error = error_;
    result.position = scan_.position;
    return result;
  }
  Resolve(value);
  if (!IsFinite(value.value)) value.error = true;
  result.kind = hasReference_ ? CellKind::Formula : CellKind::Value;
  result.valueError = value.error;
  result.value = value.error ? 0 : value.value;
  result.extended = wide_;
  result.isVolatile = volatile_;
  return result;
}

ParseResult FormulaParser::ParseCompiling(FormulaCompiler& compiler) {
  compiler_ = &compiler;
  const ParseResult result = Parse();
  compiler_ = nullptr;
  return result;
}

bool FormulaParser::ParseAll(Operand& result) {
  scan_.Start(text->View(), maxColumn, maxRow);
  error_ = SyntaxError::None;
  restart_ = false;
  hasReference_ = false;
  volatile_ = false;
  argTop_ = 0;
  limit_ = wide_ ? WideStackSize : StackSize;
  if (!Next() || !Expression(1, 1, result)) return false;
  if (scan_.token != Token::End) return Fail(SyntaxError::ExpectedOperator, true);
  return true;
}

[[gnu::always_inline]] inline bool FormulaParser::Next() {
  scan_.Scan();
  if (scan_.token == Token::Function || scan_.token >= Token::Comma) {
    if (!wide_ && scan_.Extended()) {
      restart_ = true;
      return false;
    }
    if (scan_.token == Token::Function && FunctionOf(scan_.function).isVolatile) volatile_ = true;
  }
  return true;
}

inline bool FormulaParser::Shift(unsigned h) {
  if (h >= limit_) return Fail(SyntaxError::StackOverflow, false);
  return true;
}

bool FormulaParser::Fail(SyntaxError error, bool back) {
  error_ = error;
  if (back) scan_.position = static_cast<uint16_t>(scan_.position - scan_.tokenLength);
  return false;
}

inline void FormulaParser::Tell(Rule rule, CellPos first, CellPos second, Function function) {
  if (compiler_ == nullptr || wide_) return;
  StackEntry rhs[3];
  rhs[0].cell = first;
  rhs[0].function = function;
  rhs[2].cell = second;
  compiler_->Reduced(rule, rhs);
}

inline void FormulaParser::Form(compiled::ExtendedOp op, const void* operand, std::size_t bytes,
                                int depth) {
  if (compiler_ != nullptr && wide_) compiler_->Extended(op, operand, bytes, depth);
}

inline bool FormulaParser::CellValue(CellPos pos, Real& value) const {
  const Cell* cell = cells->CellAt(pos);
  value = 0;
  if (!cell->HasValue() || cell->HasError()) return false;
  const Real v = cell->Value();
  if (!IsFinite(v)) return false;
  value = v;
  return true;
}

void FormulaParser::Resolve(Operand& op) {
  if (op.shape == Operand::Shape::Block) {
    op.error = !BlockSum(op.first, op.second, op.value);
    if (op.error) op.value = 0;
  }
  op.shape = Operand::Shape::Value;
}

// The arithmetic of the operators, shared by the parse and the run of an extended form: an
// error value in either operand, or one the operation makes, gives an error value (value 0).
void FormulaParser::Combine(compiled::ExtendedOp op, Token compare, Operand& out,
                            Operand& right) {
  using compiled::ExtendedOp;
  if (out.shape == Operand::Shape::Block) Resolve(out);
  if (right.shape == Operand::Shape::Block) Resolve(right);
  out.shape = Operand::Shape::Value;
  const Real a = out.value, b = right.value;
  bool error = out.error || right.error;
  Real r = 0;
  switch (op) {
    case ExtendedOp::Add:
      r = a + b;
      break;
    case ExtendedOp::Sub:
      r = a - b;
      break;
    case ExtendedOp::Mul:
      r = a * b;
      break;
    case ExtendedOp::Div:
      if (b == 0) {
        error = true;
      } else {
        r = a / b;
      }
      break;
    case ExtendedOp::Pow:
      if (!PowerOf(a, b, r)) error = true;
      break;
    default:  // Compare
      r = Compare(compare, a, b) ? 1 : 0;
      break;
  }
  out.error = error || !IsFinite(r);
  out.value = out.error ? 0 : r;
}

// The binary operators by how tightly they bind: the comparisons loosest, then + and -, then
// * and /, then ^ (which alone groups right to left); 0 for any other token.
constexpr std::array<uint8_t, 32> MakeLevels() {
  std::array<uint8_t, 32> levels{};
  levels[static_cast<int>(Token::Plus)] = 2;
  levels[static_cast<int>(Token::Minus)] = 2;
  levels[static_cast<int>(Token::Times)] = 3;
  levels[static_cast<int>(Token::Divide)] = 3;
  levels[static_cast<int>(Token::Power)] = 4;
  for (int t = static_cast<int>(Token::Equal); t <= static_cast<int>(Token::GreaterEqual); ++t) {
    levels[t] = 1;
  }
  return levels;
}
constexpr std::array<uint8_t, 32> kLevels = MakeLevels();
constexpr uint8_t PowerLevel = 4;

// The operator of a binary token.
constexpr compiled::ExtendedOp OperatorOf(Token token) {
  switch (token) {
    case Token::Plus:
      return compiled::ExtendedOp::Add;
    case Token::Minus:
      return compiled::ExtendedOp::Sub;
    case Token::Times:
      return compiled::ExtendedOp::Mul;
    case Token::Divide:
      return compiled::ExtendedOp::Div;
    case Token::Power:
      return compiled::ExtendedOp::Pow;
    default:
      return compiled::ExtendedOp::Compare;
  }
}
constexpr Rule RuleOf(Token token) {
  switch (token) {
    case Token::Plus:
      return Rule::Add;
    case Token::Minus:
      return Rule::Subtract;
    case Token::Times:
      return Rule::Multiply;
    case Token::Divide:
      return Rule::Divide;
    default:
      return Rule::Power;
  }
}

// An operand and the operators binding at least as tightly as minLevel after it (precedence
// climbing): the left operand stands as one entry at h, the operator is pushed at h + 1 and the
// right operand read from h + 2, the heights the grammar's rules E -> E + T, T -> T * F and
// F -> G ^ F give.
bool FormulaParser::Expression(unsigned h, unsigned minLevel, Operand& out) {
  if (!Signed(h, out)) return false;
  for (;;) {
    const Token token = scan_.token;
    const unsigned level = kLevels[static_cast<std::size_t>(token)];
    if (level < minLevel || level == 0) return true;
    if (!Shift(h + 1) || !Next()) return false;
    Operand right;
    if (!Expression(h + 2, level == PowerLevel ? level : level + 1, right)) return false;
    const compiled::ExtendedOp op = OperatorOf(token);
    Combine(op, token, out, right);
    if (op == compiled::ExtendedOp::Compare) {
      Form(op, &token, 1);
    } else {
      Tell(RuleOf(token));
      Form(op);
    }
  }
}

bool FormulaParser::Signed(unsigned h, Operand& out) {
  if (scan_.token != Token::Minus) return Primary(h, false, out);
  if (!Shift(h) || !Next()) return false;
  if (!Primary(h + 1, true, out)) return false;
  Resolve(out);
  out.value = out.error ? 0 : -out.value;
  Tell(Rule::Negate);
  Form(compiled::ExtendedOp::Negate, nullptr, 0, 0);
  return true;
}

bool FormulaParser::Primary(unsigned h, bool afterMinus, Operand& out) {
  switch (scan_.token) {
    case Token::Number: {
      const Real value = scan_.number;
      const bool converted = scan_.converted;
      if (!Shift(h)) return false;
      if (compiler_ != nullptr && !wide_) compiler_->Number(value, converted);
      if (compiler_ != nullptr && wide_) {
        if (converted) {
          uint8_t operand[10];
          EncodeReal(value, operand);
          Form(compiled::ExtendedOp::Number, operand, sizeof operand, 1);
        } else {
          Form(compiled::ExtendedOp::Fail, nullptr, 0, 1);
        }
      }
      if (!Next()) return false;
      out = Operand{};
      out.error = !converted;
      out.value = converted ? value : 0;
      return true;
    }
    case Token::Cell: {
      const CellPos first = scan_.cell;
      hasReference_ = true;
      if (!Shift(h) || !Next()) return false;
      out = Operand{};
      out.first = first;
      if (scan_.token != Token::Range) {
        out.shape = Operand::Shape::Reference;
        out.error = !CellValue(first, out.value);
        Tell(Rule::CellValue, first);
        Form(compiled::ExtendedOp::Cell, &first, 4, 1);
        return true;
      }
      if (!Shift(h + 1) || !Next()) return false;
      if (scan_.token != Token::Cell) return Fail(SyntaxError::ExpectedCell, false);
      const CellPos second = scan_.cell;
      if (!Shift(h + 2) || !Next()) return false;
      // A single row needs its columns in order, a single column its rows, a rectangle both:
      // in every shape that is the same pair of conditions.
      if (first.col > second.col || first.row > second.row) {
        return Fail(SyntaxError::BadCellRange, true);
      }
      out.shape = Operand::Shape::Block;
      out.second = second;
      const CellPos corners[2] = {first, second};
      Form(compiled::ExtendedOp::Block, corners, 8, 1);
      if (!wide_) {
        Resolve(out);
        Tell(Rule::BlockSum, first, second);
      }
      return true;
    }
    case Token::OpenParen:
      if (!Shift(h) || !Next() || !Expression(h + 1, 1, out)) return false;
      if (scan_.token != Token::CloseParen) {
        return Fail(SyntaxError::ExpectedOperatorOrCloseParen, false);
      }
      return Shift(h + 2) && Next();
    case Token::Function:
      return Call(h, out);
    default:
      return Fail(SyntaxError::ExpectedExpression, !afterMinus);
  }
}

bool FormulaParser::Call(unsigned h, Operand& out) {
  const FunctionId id = scan_.function;
  const FunctionEntry& entry = FunctionOf(id);
  const uint8_t call[2] = {static_cast<uint8_t>(id), 0};
  if (!Shift(h) || !Next()) return false;
  if (scan_.token != Token::OpenParen) {
    if (entry.minArguments > 0) return Fail(SyntaxError::ExpectedOpenParen, false);
    out = Operand{};
    Evaluate(id, nullptr, 0, out);
    Form(compiled::ExtendedOp::Call, call, 2, 1);
    return true;
  }
  if (!Shift(h + 1) || !Next()) return false;
  if (entry.maxArguments == 0 && scan_.token == Token::CloseParen) {
    if (!Shift(h + 2) || !Next()) return false;
    out = Operand{};
    Evaluate(id, nullptr, 0, out);
    Form(compiled::ExtendedOp::Call, call, 2, 1);
    return true;
  }
  // The arguments go to args_ from `base` on; calls inside an argument use the room above.
  const unsigned base = argTop_;
  int count = 0;
  for (;;) {
    if (argTop_ == ArgumentRoom) return Fail(SyntaxError::StackOverflow, false);
    Operand& arg = args_[argTop_++];
    if (!Expression(count == 0 ? h + 2 : h + 4, 1, arg)) return false;
    ++count;
    if (scan_.token != Token::Comma) break;
    if (count >= entry.maxArguments) return Fail(SyntaxError::ArgumentCount, true);
    if (!Shift(h + 3) || !Next()) return false;
  }
  if (scan_.token != Token::CloseParen) {
    return Fail(SyntaxError::ExpectedOperatorOrCloseParen, false);
  }
  if (count < entry.minArguments) return Fail(SyntaxError::ArgumentCount, true);
  if (!Shift(h + 3) || !Next()) return false;
  out = Operand{};
  Evaluate(id, &args_[base], count, out);
  argTop_ = base;
  if (!wide_) Tell(Rule::Call, {}, {}, static_cast<Function>(id));
  const uint8_t called[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(count)};
  Form(compiled::ExtendedOp::Call, called, 2, 1 - count);
  return true;
}

void FormulaParser::RunForm(const SmallBlock& form, const CellTable& table, bool& error,
                            Real& value) {
  using compiled::ExtendedOp;
  cells = &table;
  const uint8_t* p = form.data() + 3;
  unsigned depth = 0;
  for (;;) {
    const auto op = static_cast<ExtendedOp>(*p);
    const uint8_t* operand = p + 1;
    p += 1 + compiled::ExtendedOperandBytes(op);
    switch (op) {
      case ExtendedOp::End: {
        Operand& result = runStack_[0];
        Resolve(result);
        error = result.error || !IsFinite(result.value);
        value = error ? 0 : result.value;
        return;
      }
      case ExtendedOp::Number:
        runStack_[depth] = Operand{};
        runStack_[depth++].value = DecodeReal(operand);
        break;
      case ExtendedOp::Fail:
        runStack_[depth] = Operand{};
        runStack_[depth++].error = true;
        break;
      case ExtendedOp::Cell: {
        Operand& cell = runStack_[depth++];
        cell = Operand{};
        cell.shape = Operand::Shape::Reference;
        cell.first = compiled::ReadPos(operand);
        cell.error = !CellValue(cell.first, cell.value);
        break;
      }
      case ExtendedOp::Block: {
        Operand& block = runStack_[depth++];
        block = Operand{};
        block.shape = Operand::Shape::Block;
        block.first = compiled::ReadPos(operand);
        block.second = compiled::ReadPos(operand + 4);
        break;
      }
      case ExtendedOp::Negate: {
        Operand& top = runStack_[depth - 1];
        Resolve(top);
        top.value = top.error ? 0 : -top.value;
        break;
      }
      case ExtendedOp::Compare:
        --depth;
        Combine(op, static_cast<Token>(operand[0]), runStack_[depth - 1], runStack_[depth]);
        break;
      case ExtendedOp::Call: {
        const auto id = static_cast<FunctionId>(operand[0]);
        const unsigned count = operand[1];
        depth -= count;
        Operand result;
        Evaluate(id, &runStack_[depth], static_cast<int>(count), result);
        runStack_[depth++] = result;
        break;
      }
      default:  // the binary operators
        --depth;
        Combine(op, Token::End, runStack_[depth - 1], runStack_[depth]);
        break;
    }
  }
}

bool FormulaParser::BlockSum(CellPos first, CellPos second, Real& sum) {
  sum = 0;
  // A visit over the table costs about what a lookup of one position does, and the sparse
  // sum makes one visit for every FoundRoom cells inside the block: it is taken whenever the
  // block has more positions than that could ever cost.
  const uint64_t area =
      (uint64_t{second.col} - first.col + 1) * (uint64_t{second.row} - first.row + 1);
  const uint64_t stored = static_cast<uint64_t>(cells->Count());
  if (area > stored * (1 + stored / FoundRoom) + 64) return SparseBlockSum(first, second, sum);
  Real total = 0;
  for (uint32_t row = first.row; row <= second.row; ++row) {
    for (uint32_t col = first.col; col <= second.col; ++col) {
      Real v;
      // Once one cell is not a number the sum is an error value whatever the rest holds.
      if (!CellValue({static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, v)) return false;
      total += v;
    }
  }
  if (!IsFinite(total)) return false;
  sum = total;
  return true;
}

// The same value as the walk over every position, row by row: the stored cells are added in
// the walk's order, and what the walk adds besides is +0 for each empty position. Adding +0
// leaves every sum unchanged except -0, and the sum is never -0: it starts at +0, and a
// rounded sum is -0 only when both operands are (an exact cancellation gives +0). An error
// anywhere in the block makes the sum an error value whatever the order, so the first visit
// settles that for every cell.
bool FormulaParser::SparseBlockSum(CellPos first, CellPos second, Real& sum) {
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
  bool bad = false;
  Real total = 0;
  for (;;) {
    std::size_t n = 0;
    cells->VisitCells([&](const Cell* cell) {
      if (!inBlock(cell->pos)) return;
      if (firstVisit && (!cell->HasValue() || cell->HasError() || !IsFinite(cell->Value()))) {
        bad = true;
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
    if (bad) return false;
    firstVisit = false;
    std::sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), byKey);
    for (std::size_t i = 0; i < n; ++i) total += found[i].cell->Value();
    // Fewer than the room holds: every cell from `low` on was among them.
    if (n < FoundRoom) break;
    low = uint64_t{found[n - 1].key} + 1;
  }
  if (!IsFinite(total)) return false;
  sum = total;
  return true;
}

}  // namespace quorex
