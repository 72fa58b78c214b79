// What a parse of a cell entry gives (ParseResult), and the stack entry through which the
// table parser and the front end hand the operands of a reduction to the compiler
// (StackEntry). Shared by the formula front end (formula_parser.h), the table parser that the
// tests compare it with (table_parser.h) and the compiler (formula_compiler.h); owns nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/real.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "formula/formula_arithmetic.h"
#include "formula/syntax_error.h"

namespace quorex {

// What Parse made of a text. Without a syntax error: the cell kind the entry makes (Value,
// Text, Formula or Repeat), and for a value or formula its value or an error value (an
// arithmetic error gives valueError true and value 0). With one: the error and `position`,
// where the editor's cursor goes (from 1); kind is then Empty.
struct ParseResult {
  CellKind kind = CellKind::Empty;
  bool valueError = false;
  Real value = 0;
  SyntaxError error = SyntaxError::None;
  uint16_t position = 0;
  // The text uses something beyond the ten functions and the arithmetic operators (a
  // comparison, an argument list, another function, a leading '='): it was read with the
  // larger stack and its errors are values.
  bool extended = false;
  // The text calls a function whose value changes without any cell changing (@TODAY, @NOW,
  // @RAND): such a formula is computed again at every recalculation.
  bool isVolatile = false;

  bool ok() const { return error == SyntaxError::None; }
  std::string_view message() const { return SyntaxErrorMessage(error); }
};

// One entry of the parser stack: a state and the value of what it stands for (a number or
// subexpression, a cell reference, or a function). The state comes last so that the entry
// packs into 32 bytes.
struct StackEntry {
  Real value = 0;
  CellPos cell;
  Function function = Function::Abs;
  uint8_t state = 0;
};
static_assert(sizeof(StackEntry) == 32);

}  // namespace quorex
