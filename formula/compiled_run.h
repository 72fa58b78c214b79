// The straight run of a compiled form (compiled_formula.h), inline so that recalculation runs
// the common formulas without a call, and the reading of instructions that the other runs
// share. Part of the formula engine's compiled forms; nothing here owns anything.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "cells/cell.h"
#include "cells/real10.h"
#include "formula/compiled_formula.h"
#include "formula/formula_arithmetic.h"

namespace quorex::compiled {

template <class T>
inline T Read(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

inline CellPos ReadPos(const uint8_t* p) {
  return CellPos{Read<uint16_t>(p), Read<uint16_t>(p + 2)};
}

// Bytes of each instruction by its code (0 for codes that are none).
constexpr std::array<uint8_t, 256> MakeInstructionBytes() {
  std::array<uint8_t, 256> bytes{};
  for (int code = 0; code < LeafCodes; ++code) {
    if (code % LeafSlots <= static_cast<int>(Leaf::Block)) {
      bytes[code] = static_cast<uint8_t>(1 + OperandBytes(static_cast<Leaf>(code % LeafSlots)));
    }
  }
  for (int code = static_cast<int>(Code::End); code <= static_cast<int>(Code::Fail); ++code) {
    bytes[code] = 1;
  }
  bytes[static_cast<int>(Code::Apply)] = 2;
  return bytes;
}
inline constexpr std::array<uint8_t, 256> kInstructionBytes = MakeInstructionBytes();

// Bytes of the instruction at p.
inline int InstructionBytes(const uint8_t* p) { return kInstructionBytes[*p]; }

// The value of the formula cell a leaf at p refers to: the result just computed when it is that
// cell's (its table value may still be the last pass's); false for an error value.
[[gnu::always_inline]] inline bool FetchFormula(const uint8_t* p, const HeldResult& held,
                                                 Real& x) {
  const auto* cell = Read<const FormulaCell*>(p + 5);
  if (cell == held.cell) {
    x = held.value;
    return !held.error;
  }
  if (cell->HasError()) return false;
  x = cell->Value();
  return IsFinite(x);
}

// The operand of a leaf instruction at p other than a block into x; false for an error value.
inline bool Fetch(const uint8_t* p, const HeldResult& held, Real& x) {
  switch (static_cast<Leaf>(*p % compiled::LeafSlots)) {
    case Leaf::Small:
      x = Read<int16_t>(p + 1);
      return true;
    case Leaf::Number:
      x = reinterpret_cast<const PackedReal*>(p + 1)->Get();
      return true;
    case Leaf::Formula:
      return FetchFormula(p, held, x);
    case Leaf::Value:
      x = Read<const ValueCell*>(p + 5)->Value();
      return true;
    case Leaf::Empty:
      x = 0;
      return true;
    default:
      return false;
  }
}

// a op x for the operations of a straight form; false for an error value.
inline bool Combine(Operation operation, Real& a, Real x) {
  switch (operation) {
    case Operation::Load:
    case Operation::Begin:
      a = x;
      return true;
    case Operation::Add:
      a = a + x;
      break;
    case Operation::Sub:
      a = a - x;
      break;
    case Operation::SubFrom:
      a = x - a;
      break;
    case Operation::Mul:
      a = a * x;
      break;
    case Operation::Div:
      if (x == 0) return false;
      a = a / x;
      break;
    case Operation::DivInto:
      if (a == 0) return false;
      a = x / a;
      break;
    default:
      return false;
  }
  return IsFinite(a);
}

// The operand of a straight form's leaf, tried in the order of how often formulas hold them,
// with branches the processor learns per place in the form (a table of jumps it would have to
// guess at every instruction).
[[gnu::always_inline]] inline bool FetchLikely(const uint8_t* p, const HeldResult& held, Real& x) {
  const auto leaf = static_cast<Leaf>(*p % compiled::LeafSlots);
  if (leaf == Leaf::Formula) return FetchFormula(p, held, x);
  if (leaf == Leaf::Small) {
    x = Read<int16_t>(p + 1);
    return true;
  }
  if (leaf == Leaf::Value) {
    x = Read<const ValueCell*>(p + 5)->Value();
    return true;
  }
  return Fetch(p, held, x);
}

// a op x for the binary operations, tried in the order of how often formulas hold them.
[[gnu::always_inline]] inline bool CombineLikely(Operation operation, Real& a, Real x) {
  if (operation == Operation::Add) {
    a = a + x;
  } else if (operation == Operation::Mul) {
    a = a * x;
  } else if (operation == Operation::Sub) {
    a = a - x;
  } else {
    return Combine(operation, a, x);
  }
  return IsFinite(a);
}

// A straight form: leaf instructions without blocks and powers, then End; the first is a Load
// and the others are binary. Most formulas are such (A1*2+1, A1+B1), and their run needs no
// call and no stack.
[[gnu::always_inline]] inline RunOutcome RunStraight(const uint8_t* p, const HeldResult& held,
                                                     Real& value) {
  Real a;
  if (!FetchLikely(p, held, a)) return RunOutcome::Error;
  p += InstructionBytes(p);
  while (*p != static_cast<uint8_t>(Code::End)) {
    Real x;
    if (!FetchLikely(p, held, x) ||
        !CombineLikely(static_cast<Operation>(*p / compiled::LeafSlots), a, x)) {
      return RunOutcome::Error;
    }
    p += InstructionBytes(p);
  }
  value = a;
  return RunOutcome::Value;
}

}  // namespace quorex::compiled
