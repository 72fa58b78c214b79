// A run keeps the running value in the accumulator and pushes a left operand only while its
// right operand is a subexpression of its own, so that a formula such as A1*2+1 or A1+B1 runs
// without a stack. Any error value ends the run at once: the parser's result is then an error
// value whatever the rest of the formula holds, and no syntax error can come after (a block
// out of order never compiles).
#include "formula/compiled_formula.h"

#include <array>
#include <cstring>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/real10.h"
#include "formula/compiled_run.h"
#include "formula/formula_arithmetic.h"
#include "formula/formula_parser.h"

namespace quorex {

namespace compiled {

Leaf LeafFor(const Cell* cell) {
  switch (cell->Kind()) {
    case CellKind::Empty:
      return Leaf::Empty;
    case CellKind::Formula:
      return Leaf::Formula;
    case CellKind::Value:
      return cell->HasError() || !IsFinite(cell->Value()) ? Leaf::Bad : Leaf::Value;
    default:
      return Leaf::Bad;
  }
}

}  // namespace compiled

using compiled::Code;
using compiled::Leaf;
using compiled::Operation;

bool compiled::IsStraight(const uint8_t* code, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    const uint8_t c = code[i];
    if (c == static_cast<uint8_t>(Code::End)) return i + 1 == length;
    if (c >= compiled::LeafCodes) return false;
    const auto leaf = static_cast<Leaf>(c % compiled::LeafSlots);
    const auto operation = static_cast<Operation>(c / compiled::LeafSlots);
    if (leaf == Leaf::Block || operation == Operation::Pow || operation == Operation::PowOf) {
      return false;
    }
    i += static_cast<std::size_t>(compiled::InstructionBytes(&code[i]));
  }
  return false;
}

RunOutcome RunCompiled(const SmallBlock& form, const CellTable& cells, const HeldResult& held,
                       BlockSums& blocks, Real& value) {
  const uint8_t* p = form.data() + 2;
  if (compiled::BeginsStraight(p)) return compiled::RunStraight(p, held, value);
  // An extended form is the front end's to run (FormulaParser::RunForm).
  if (*p == static_cast<uint8_t>(Code::Extended)) return RunOutcome::Unavailable;
  Real a = 0;
  std::array<Real, FormulaParser::StackSize + 2> stack;
  std::size_t depth = 0;
  for (;;) {
    const uint8_t code = *p;
    if (code < compiled::LeafCodes) {
      Real x;
      if (static_cast<Leaf>(code % compiled::LeafSlots) == Leaf::Block) {
        switch (blocks.Sum(cells, compiled::ReadPos(p + 1), compiled::ReadPos(p + 5), x)) {
          case BlockSums::Outcome::Sum:
            break;
          case BlockSums::Outcome::Error:
            return RunOutcome::Error;
          case BlockSums::Outcome::NoMemory:
            return RunOutcome::Unavailable;
        }
      } else if (!compiled::Fetch(p, held, x)) {
        return RunOutcome::Error;
      }
      p += compiled::InstructionBytes(p);
      const auto operation = static_cast<Operation>(code / compiled::LeafSlots);
      if (operation == Operation::Pow) {
        if (!PowerOf(a, x, a)) return RunOutcome::Error;
      } else if (operation == Operation::PowOf) {
        if (!PowerOf(x, a, a)) return RunOutcome::Error;
      } else if (!compiled::Combine(operation, a, x)) {
        return RunOutcome::Error;
      }
      continue;
    }
    switch (static_cast<Code>(code)) {
      case Code::End:
        value = a;
        return RunOutcome::Value;
      case Code::Push:
        stack[depth++] = a;
        ++p;
        continue;
      case Code::AddPop:
        a = stack[--depth] + a;
        break;
      case Code::SubPop:
        a = stack[--depth] - a;
        break;
      case Code::MulPop:
        a = stack[--depth] * a;
        break;
      case Code::DivPop:
        if (a == 0) return RunOutcome::Error;
        a = stack[--depth] / a;
        break;
      case Code::PowPop:
        if (!PowerOf(stack[--depth], a, a)) return RunOutcome::Error;
        ++p;
        continue;
      case Code::Negate:
        a = -a;
        ++p;
        continue;
      case Code::Apply:
        if (!ApplyFunction(static_cast<Function>(p[1]), a, a)) return RunOutcome::Error;
        p += 2;
        continue;
      default:  // Fail
        return RunOutcome::Error;
    }
    if (!IsFinite(a)) return RunOutcome::Error;
    ++p;
  }
}

void ResolveCompiled(SmallBlock& form, const CellTable& cells) {
  if (compiled::IsExtendedForm(form)) return;  // its references are looked up at each run
  uint8_t* p = form.data() + 2;
  uint8_t* const end = form.data() + form.size();
  while (p < end) {
    const uint8_t code = *p;
    if (code < compiled::LeafCodes) {
      const auto leaf = static_cast<Leaf>(code % compiled::LeafSlots);
      if (leaf == Leaf::Formula || leaf == Leaf::Value || leaf == Leaf::Empty ||
          leaf == Leaf::Bad) {
        const Cell* cell = cells.CellAt(compiled::ReadPos(p + 1));
        *p = compiled::LeafCode(static_cast<Operation>(code / compiled::LeafSlots),
                                compiled::LeafFor(cell));
        std::memcpy(p + 5, &cell, sizeof cell);
      }
    }
    p += compiled::InstructionBytes(p);
  }
}

}  // namespace quorex
