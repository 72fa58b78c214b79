// TableParser: the formula parser driven by the LR(1) tables of the arithmetic grammar
// (parse_tables.h), as the sheet first read its formulas: a text is classified (a repeat
// cell, a label, or an expression), and an expression is read by shift and reduce over a
// fixed stack of ten entries, computing its value while it reduces, with the cells' current
// values taken from the sheet's table.
//
// The program reads formulas through the front end (formula_parser.h); this parser stays as
// the reference the tests and the formula fuzz target compare the front end with, on every
// text of the ten functions and the arithmetic operators. It owns nothing: it reads (and may
// shorten by a leading '+') a text that belongs to the caller and reads a cell table that
// belongs to the sheet; no memory is requested while parsing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/real.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "formula/formula_arithmetic.h"
#include "formula/parse_result.h"
#include "formula/parse_tables.h"
#include "formula/syntax_error.h"

namespace quorex {

class CellTable;
class FormulaCompiler;
class TextBuffer;

class TableParser {
 public:
  static constexpr int StackSize = 10;

  // Readies the parser for one text: stores the four and clears the state of the last parse.
  // The table and the text must live until Parse returns.
  void Init(const CellTable& cells, TextBuffer& text, uint16_t maxColumn, uint16_t maxRow) {
    this->cells = &cells;
    this->text = &text;
    this->maxColumn = maxColumn;
    this->maxRow = maxRow;
    position = 1;
    top = 0;
    error = SyntaxError::None;
    mathError = false;
    hasReference = false;
  }

  // Classifies, parses and evaluates the text (see ParseResult). A leading '+' is removed
  // from the text itself.
  ParseResult Parse();
  // Parse, also making the compiled form of the expression in `compiler` as it goes (its
  // Finish is the caller's, after a parse without syntax error).
  ParseResult ParseCompiling(FormulaCompiler& compiler);

 private:
  // Reads the look-ahead token at `position` into token and tokenLength, and its value (of a
  // number, a cell reference or a function) into slot.
  void Scan(StackEntry& slot);
  // The part of Scan for a number, a name or a bad character at index i (from 0).
  void ScanOperand(std::size_t i, StackEntry& slot);
  // Where a token scanned at this stack height gets its value: the entry it is pushed as if it
  // is shifted, or `current` when the stack is full (it then cannot be shifted).
  StackEntry& Slot(unsigned height) { return height < StackSize ? stack[height] : current; }
  // Computes the value of `rule` from its right-hand side at rhs into rhs[0]; false when
  // that raised a syntax error (a block out of order).
  bool Reduce(Rule rule, StackEntry* rhs);
  // The value of the cell at pos as a formula operand (a non-number sets mathError).
  Real CellValue(CellPos pos);
  // The sum of the block between two references; error 2 when they are out of order.
  Real BlockSum(CellPos first, CellPos second);
  // BlockSum's sum for a block far larger than the number of stored cells: the stored cells
  // inside it, in the order of the positions, found by visits over the table.
  Real SparseBlockSum(CellPos first, CellPos second);
  // base^exponent with its limits (an error value for a base of 0 or less, or a result past
  // e^11356 either way): whole exponents multiplied out, others through ln and exp.
  Real Power(Real base, Real exponent);
  // A function applied to x, with its range.
  Real Apply(Function function, Real x);

  TextBuffer* text = nullptr;
  const CellTable* cells = nullptr;
  uint16_t maxColumn = 0;
  uint16_t maxRow = 0;
  uint16_t position = 1;  // scanning position in the text, from 1
  SyntaxError error = SyntaxError::None;
  StackEntry current;  // the value of a token scanned while the stack is full
  uint8_t top = 0;
  std::array<StackEntry, StackSize> stack;
  TokenKind token = TokenKind::End;
  uint16_t tokenLength = 0;
  bool mathError = false;
  bool hasReference = false;
  // The number just scanned did not convert.
  bool badNumber = false;
  // Told of every shifted number and computing reduction while ParseCompiling runs.
  FormulaCompiler* compiler = nullptr;
  // The text's characters while Parse runs.
  const char* chars = nullptr;
  uint16_t length = 0;

  // Room for SparseBlockSum's stored cells of one visit, kept here since no memory may be
  // requested while parsing.
  struct FoundCell {
    uint32_t key;  // row-major: row in the high half, column in the low
    const Cell* cell;
  };
  static constexpr std::size_t FoundRoom = 8192;
  std::array<FoundCell, FoundRoom> found;
};

}  // namespace quorex
