// The straight run of a compiled form (compiled_formula.h), inline so that recalculation runs
// the common formulas without a call, and the reading of instructions that the other runs
// share. Part of the formula engine's compiled forms; nothing here owns anything.
#pragma once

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

// Bytes of the instruction at p.
inline int InstructionBytes(const uint8_t* p) {
  if (*p < compiled::LeafCodes) {
    return 1 + compiled::OperandBytes(static_cast<Leaf>(*p % compiled::LeafSlots));
  }
  return *p == static_cast<uint8_t>(Code::Apply) ? 2 : 1;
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
    case Leaf::Formula: {
      const auto* cell = Read<const FormulaCell*>(p + 5);
      if (cell == held.cell) {
        x = held.value;
        return !held.error;
      }
      if (cell->HasError()) return false;
      x = cell->Value();
      return IsFinite(x);
    }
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

// A straight form: leaf instructions without blocks and powers, then End. Most formulas are
// such (A1*2+1, A1+B1), and their run needs no call and no stack.
inline RunOutcome RunStraight(const uint8_t* p, const HeldResult& held, Real& value) {
  Real a = 0;
  while (*p != static_cast<uint8_t>(Code::End)) {
    Real x;
    if (!Fetch(p, held, x) || !Combine(static_cast<Operation>(*p / compiled::LeafSlots), a, x)) {
      return RunOutcome::Error;
    }
    p += InstructionBytes(p);
  }
  value = a;
  return RunOutcome::Value;
}

}  // namespace quorex::compiled
