// Compiled formulas: the form of a formula text that recalculation runs instead of parsing the
// text again (what one sheet's forms share is CompiledFormulas, compiled_formulas.h).
//
// A compiled form is made by the parser itself while it parses the text (FormulaCompiler) and
// computes with the same arithmetic in the same order, so it gives every result bit for bit as
// the text does. It lives in the formula cell (FormulaCell::Compiled), which throws it away
// whenever its text may change and with the cell itself. Its references name cells resolved in
// the sheet's table; they are resolved again before a pass once the table has changed.
//
// The form is a program for a machine with one accumulator and a short stack, in the bytes of
// the SmallBlock after its two size bytes:
//   leaf instruction   code (Operation * 8 + Leaf), then the leaf's operand:
//                        Small   2 bytes: a whole number -32768 .. 32767
//                        Number  10 bytes: the 10-byte form of the number
//                        Formula, Value, Empty, Bad   4 bytes position (column, row), then
//                                8 bytes the cell's address (Formula and Value only)
//                        Block   4 bytes first position, 4 bytes second position
//   End, Push, AddPop .. PowPop, Negate, Fail   the code alone
//   Apply              the code, then one byte: the Function
// Operations on the accumulator a and a leaf x: Load a = x (Begin: the same, first in a form
// of leaf instructions only, without a block or a power, which runs straight); Add a + x; Sub a -
// x; SubFrom x - a; Mul a * x; Div a / x; DivInto x / a; Pow a ^ x; PowOf x ^ a. The Pop forms take
// the left operand from the stack. Push puts a on the stack. End ends with the result in a.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/memory.h"
#include "base/real.h"
#include "cells/cell_pos.h"
#include "formula/block_sums.h"
#include "formula/function_table.h"

namespace quorex {

class Cell;
class CellTable;
class FormulaCell;

namespace compiled {

// What a leaf instruction takes its operand from. A reference to a cell is resolved to one of
// Formula (read at each run), Value (a number cell), Empty (0) or Bad (an error value: a
// label, a repeat, an error value or a value that is not a finite number).
enum class Leaf : uint8_t { Small, Number, Formula, Value, Empty, Bad, Block };
enum class Operation : uint8_t { Load, Add, Sub, SubFrom, Mul, Div, DivInto, Pow, PowOf, Begin };
inline constexpr int LeafSlots = 8;
inline constexpr int LeafCodes = 10 * LeafSlots;
enum class Code : uint8_t {
  End = LeafCodes,
  Push,
  AddPop,
  SubPop,
  MulPop,
  DivPop,
  PowPop,
  Negate,
  Apply,
  Fail,
  // First in an extended form: the rest is a program of ExtendedOps.
  Extended,
};

// The instructions of an extended form, the form of a text that uses the extended language
// (comparisons, argument lists, the other functions): a program for a stack of operands
// (numbers or error values, single references, blocks), each instruction one code byte and
// its operand: Number 10 bytes (the 10-byte form), Cell 4 bytes (position), Block 8 bytes
// (first and second position), Compare 1 byte (the comparison's Token), Call 2 bytes (the
// FunctionId and the number of arguments); the others none. The front end runs it
// (FormulaParser::RunForm) with the same evaluation its parse uses, so it gives the parse's
// bits; its references are positions, looked up at each run.
enum class ExtendedOp : uint8_t {
  End, Number, Fail, Cell, Block, Negate, Add, Sub, Mul, Div, Pow, Compare, Call,
};
constexpr int ExtendedOperandBytes(ExtendedOp op) {
  switch (op) {
    case ExtendedOp::Number:
      return 10;
    case ExtendedOp::Cell:
      return 4;
    case ExtendedOp::Block:
      return 8;
    case ExtendedOp::Compare:
      return 1;
    case ExtendedOp::Call:
      return 2;
    default:
      return 0;
  }
}
// The most operands an extended form may leave on its stack at once.
inline constexpr int ExtendedDepth = 128;

constexpr uint8_t LeafCode(Operation operation, Leaf leaf) {
  return static_cast<uint8_t>(static_cast<int>(operation) * LeafSlots + static_cast<int>(leaf));
}
// True when the form's first instruction (at code) is a Begin: the form runs straight.
constexpr bool BeginsStraight(const uint8_t* code) {
  return *code >= static_cast<int>(Operation::Begin) * LeafSlots && *code < LeafCodes;
}
// Bytes of a leaf's operand.
constexpr int OperandBytes(Leaf leaf) {
  switch (leaf) {
    case Leaf::Small:
      return 2;
    case Leaf::Number:
      return 10;
    case Leaf::Block:
      return 8;
    default:
      return 12;
  }
}
// True when the form is an extended one (its program begins with Code::Extended).
inline bool IsExtendedForm(const SmallBlock& form) {
  return form && form.size() > 2 && form.data()[2] == static_cast<uint8_t>(Code::Extended);
}
// What ListExtendedReads found in an extended form.
enum class ExtendedReads : uint8_t {
  Listed,    // every cell and block the form reads went to the visitors
  Volatile,  // it calls a function whose value changes with no cell changing (@RAND, @NOW ...)
  Stopped,   // a visitor answered false
};
// Gives each single reference of an extended form to onCell(CellPos) and each block to
// onBlock(CellPos first, CellPos second) (the corners in order); either answers false to stop.
// The form reads no cell beyond these: a lookup or an aggregate reads only inside the blocks and
// references it is given.
template <class OnCell, class OnBlock>
ExtendedReads ListExtendedReads(const SmallBlock& form, OnCell onCell, OnBlock onBlock) {
  const uint8_t* p = form.data() + 3;
  const uint8_t* const end = form.data() + form.size();
  bool isVolatile = false;
  while (p < end) {
    const auto op = static_cast<ExtendedOp>(*p);
    const auto pos = [&](int at) {
      CellPos cell;
      std::memcpy(&cell.col, p + at, 2);
      std::memcpy(&cell.row, p + at + 2, 2);
      return cell;
    };
    if (op == ExtendedOp::End) break;
    if (op == ExtendedOp::Cell && !onCell(pos(1))) return ExtendedReads::Stopped;
    if (op == ExtendedOp::Block && !onBlock(pos(1), pos(5))) return ExtendedReads::Stopped;
    if (op == ExtendedOp::Call && FunctionOf(static_cast<FunctionId>(p[1])).isVolatile) {
      isVolatile = true;
    }
    p += 1 + ExtendedOperandBytes(op);
  }
  return isVolatile ? ExtendedReads::Volatile : ExtendedReads::Listed;
}

// What a reference to this cell resolves to.
Leaf LeafFor(const Cell* cell);
// True when the code (length bytes, End last) is leaf instructions without a block or a power
// only: its Load then becomes Begin, and the form runs without a stack or a call.
bool IsStraight(const uint8_t* code, std::size_t length);

}  // namespace compiled

// The result the pass computed last, kept at hand for the next formula: a formula that refers
// to the cell just computed takes it from here instead of from the cell (the same bits).
struct HeldResult {
  const Cell* cell = nullptr;
  bool error = false;
  Real value = 0;
};

// What running a compiled form gave: a value, an error value, or nothing (a block sum needed
// memory that could not be had: the caller parses the text instead).
enum class RunOutcome : uint8_t { Value, Error, Unavailable };

// Runs the form against `cells` (the table its references were resolved in); the value goes to
// `value` for RunOutcome::Value.
RunOutcome RunCompiled(const SmallBlock& form, const CellTable& cells, const HeldResult& held,
                       BlockSums& blocks, Real& value);

// Resolves every reference of the form again in `cells`.
void ResolveCompiled(SmallBlock& form, const CellTable& cells);

}  // namespace quorex
