// Invariants: items_[0 .. count_) are the operands the parser's stack holds, in its order; at
// most one of them is in the accumulator, and every Stack item lies below it. The code emitted
// so far leaves the Stack items on the machine's stack in the same order.
#include "formula/formula_compiler.h"

#include <cstring>

#include "cells/cell_table.h"
#include "cells/real10.h"
#include "formula/parse_result.h"

namespace quorex {

using compiled::Code;
using compiled::Leaf;
using compiled::Operation;

void FormulaCompiler::Emit(uint8_t code, const uint8_t* operand, std::size_t bytes) {
  if (length_ + 1 + bytes > Room) {
    tooLong_ = true;
    return;
  }
  code_[length_++] = code;
  if (bytes > 0) std::memcpy(&code_[length_], operand, bytes);
  length_ += bytes;
}

void FormulaCompiler::EmitLeaf(Operation operation, const Item& item) {
  Emit(compiled::LeafCode(operation, item.leaf), item.operand,
       static_cast<std::size_t>(compiled::OperandBytes(item.leaf)));
}

void FormulaCompiler::PushLeaf(Leaf leaf, const uint8_t* operand) {
  if (count_ == items_.size()) {
    tooLong_ = true;
    return;
  }
  Item& item = items_[count_++];
  item.place = Item::Place::Leaf;
  item.leaf = leaf;
  std::memcpy(item.operand, operand, static_cast<std::size_t>(compiled::OperandBytes(leaf)));
}

void FormulaCompiler::Load(Item& item) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (items_[i].place == Item::Place::Accumulator) {
      Emit(static_cast<uint8_t>(Code::Push));
      items_[i].place = Item::Place::Stack;
    }
  }
  EmitLeaf(Operation::Load, item);
  item.place = Item::Place::Accumulator;
}

void FormulaCompiler::Number(Real value, bool converted) {
  if (!converted) fails_ = true;
  uint8_t operand[10];
  // Whole numbers that fit 16 bits take 2 bytes (a scanned number is never -0).
  // The whole number is taken through a double, whose conversion needs no change of the
  // processor's rounding mode (the 80-bit real's does); the comparison back is exact.
  const auto small = value >= -32768 && value <= 32767
                         ? static_cast<int16_t>(static_cast<int>(static_cast<double>(value)))
                         : int16_t{0};
  if (value >= -32768 && value <= 32767 && static_cast<Real>(small) == value) {
    std::memcpy(operand, &small, sizeof small);
    PushLeaf(Leaf::Small, operand);
    return;
  }
  const PackedReal packed(value);
  std::memcpy(operand, &packed, sizeof packed);
  PushLeaf(Leaf::Number, operand);
}

void FormulaCompiler::Reference(CellPos pos) {
  const Cell* cell = cells_.CellAt(pos);
  uint8_t operand[12];
  std::memcpy(operand, &pos.col, 2);
  std::memcpy(operand + 2, &pos.row, 2);
  std::memcpy(operand + 4, &cell, sizeof cell);
  PushLeaf(compiled::LeafFor(cell), operand);
}

void FormulaCompiler::Unary(Code code, int function) {
  if (count_ == 0) {
    tooLong_ = true;
    return;
  }
  Item& top = items_[count_ - 1];
  if (top.place == Item::Place::Leaf) Load(top);
  if (function < 0) {
    Emit(static_cast<uint8_t>(code));
  } else {
    const auto byte = static_cast<uint8_t>(function);
    Emit(static_cast<uint8_t>(code), &byte, 1);
  }
}

// a op b with a below b: a leaf on the right joins the accumulator, a leaf on the left joins it
// from the other side, and a pushed left operand comes off the stack.
void FormulaCompiler::Binary(Operation leafRight, Operation leafLeft, Code pop) {
  if (count_ < 2) {
    tooLong_ = true;
    return;
  }
  Item& a = items_[count_ - 2];
  Item& b = items_[count_ - 1];
  if (b.place == Item::Place::Leaf && a.place != Item::Place::Stack) {
    if (a.place == Item::Place::Leaf) Load(a);
    EmitLeaf(leafRight, b);
  } else if (b.place == Item::Place::Leaf) {
    Load(b);
    Emit(static_cast<uint8_t>(pop));
  } else if (a.place == Item::Place::Leaf) {
    EmitLeaf(leafLeft, a);
  } else {
    Emit(static_cast<uint8_t>(pop));
  }
  a.place = Item::Place::Accumulator;
  --count_;
}

void FormulaCompiler::Reduced(Rule rule, const StackEntry* rhs) {
  switch (rule) {
    case Rule::Add:
      Binary(Operation::Add, Operation::Add, Code::AddPop);
      break;
    case Rule::Subtract:
      Binary(Operation::Sub, Operation::SubFrom, Code::SubPop);
      break;
    case Rule::Multiply:
      Binary(Operation::Mul, Operation::Mul, Code::MulPop);
      break;
    case Rule::Divide:
      Binary(Operation::Div, Operation::DivInto, Code::DivPop);
      break;
    case Rule::Power:
      Binary(Operation::Pow, Operation::PowOf, Code::PowPop);
      break;
    case Rule::Negate:
      Unary(Code::Negate);
      break;
    case Rule::BlockSum: {
      uint8_t operand[8];
      std::memcpy(operand, &rhs[0].cell.col, 2);
      std::memcpy(operand + 2, &rhs[0].cell.row, 2);
      std::memcpy(operand + 4, &rhs[2].cell.col, 2);
      std::memcpy(operand + 6, &rhs[2].cell.row, 2);
      PushLeaf(Leaf::Block, operand);
      break;
    }
    case Rule::CellValue:
      Reference(rhs[0].cell);
      break;
    case Rule::Call:
      Unary(Code::Apply, static_cast<int>(rhs[0].function));
      break;
    default:  // the parentheses, and the rules that only rename: nothing to compute
      break;
  }
}

void FormulaCompiler::BeginExtended() {
  count_ = 0;
  length_ = 0;
  tooLong_ = false;
  fails_ = false;
  extended_ = true;
  depth_ = 0;
  Emit(static_cast<uint8_t>(Code::Extended));
}

void FormulaCompiler::Extended(compiled::ExtendedOp op, const void* operand, std::size_t bytes,
                               int depth) {
  Emit(static_cast<uint8_t>(op), static_cast<const uint8_t*>(operand), bytes);
  depth_ += depth;
  if (depth_ > compiled::ExtendedDepth) tooLong_ = true;
}

SmallBlock FormulaCompiler::Finish() {
  if (extended_) {
    Emit(static_cast<uint8_t>(compiled::ExtendedOp::End));
    if (tooLong_ || depth_ != 1) return SmallBlock();
    SmallBlock form = SmallBlock::Make(static_cast<uint16_t>(2 + length_));
    if (form) std::memcpy(form.data() + 2, code_.data(), length_);
    return form;
  }
  if (fails_) {
    length_ = 0;
    tooLong_ = false;
    Emit(static_cast<uint8_t>(Code::Fail));
  } else {
    if (count_ != 1) return SmallBlock();
    if (items_[0].place == Item::Place::Leaf) Load(items_[0]);
    Emit(static_cast<uint8_t>(Code::End));
  }
  if (tooLong_) return SmallBlock();
  if (compiled::IsStraight(code_.data(), length_)) {
    code_[0] =
        compiled::LeafCode(Operation::Begin, static_cast<Leaf>(code_[0] % compiled::LeafSlots));
  }
  SmallBlock form = SmallBlock::Make(static_cast<uint16_t>(2 + length_));
  if (form) std::memcpy(form.data() + 2, code_.data(), length_);
  return form;
}

}  // namespace quorex
