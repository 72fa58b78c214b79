// FormulaParser: the formula front end, what a cell entry and a recalculation make of a text.
// A text is first classified (a repeat cell, a label, or an expression); an expression is read
// by the scanner (formula_scanner.h) and a recursive-descent parser of the grammar
//
//   C -> E | C cmp E          cmp: = <> < > <= >=, giving 1 or 0
//   E -> E + T | E - T | T
//   T -> T * F | T / F | F
//   F -> G ^ F | G            (right to left)
//   G -> - H | H
//   H -> cell range cell | K  (a block: its sum, or a table for a function that takes one)
//   K -> cell | number | ( C ) | function ( C , ... ) | function
//
// which computes the value while it reads, taking the current values of the cells it refers to
// from the sheet's table. A text of the arithmetic language (the ten functions, + - * / ^,
// numbers, references and blocks: no comparison, no ',' and no other function) is read exactly
// as the table parser reads it (table_parser.h): the same value bits, error flag, syntax error
// and cursor place, within a stack of ten entries. A text that uses anything else is read with
// a stack of WideStackSize entries, and its errors are values that flow through the operations
// (an @IF's untaken branch and the argument of @ISERR and @IFERR are exempt).
//
// The parser owns nothing: it reads (and may shorten by a leading '+' or '=') a text that
// belongs to the caller and reads a cell table that belongs to the sheet. For a text of the
// arithmetic language no memory is requested; the caller owns the parser (cell entry makes one
// per entry, each sheet's compiled formulas own one). It shows nothing: a syntax error comes
// back in the result, and the caller that owns the screen shows its message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "base/memory.h"
#include "base/real.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "formula/compiled_formula.h"
#include "formula/formula_scanner.h"
#include "formula/function_table.h"
#include "formula/parse_result.h"
#include "formula/parse_tables.h"
#include "formula/syntax_error.h"

namespace quorex {

class CellTable;
class FormulaCompiler;
class TextBuffer;

class FormulaParser {
 public:
  // The stack of a text of the arithmetic language, and of one that uses anything else.
  static constexpr int StackSize = 10;
  static constexpr int WideStackSize = 64;

  FormulaParser();
  FormulaParser(const FormulaParser&) = delete;
  FormulaParser& operator=(const FormulaParser&) = delete;

  // Readies the parser for one text: stores the four and clears the state of the last parse.
  // The table and the text must live until Parse returns.
  void Init(const CellTable& cells, TextBuffer& text, uint16_t maxColumn, uint16_t maxRow) {
    this->cells = &cells;
    this->text = &text;
    this->maxColumn = maxColumn;
    this->maxRow = maxRow;
  }

  // Classifies, parses and evaluates the text (see ParseResult). A leading '+' is removed
  // from the text itself, and so is a leading '='.
  ParseResult Parse();
  // Parse, also making the compiled form of the expression in `compiler` as it goes (its
  // Finish is the caller's, after a parse without syntax error): the accumulator form for a
  // text of the arithmetic language, an extended form for any other.
  ParseResult ParseCompiling(FormulaCompiler& compiler);

  // Runs an extended form (compiled::IsExtendedForm) against `cells`: the value and error flag
  // the parse of its text gives with the cells as they are now (the error flag true and the
  // value 0 for an error value).
  void RunForm(const SmallBlock& form, const CellTable& cells, bool& error, Real& value);

  // An operand as the parser hands it on: a number (or error value), a single reference with
  // its value as an operand, or a block not yet summed.
  struct Operand {
    enum class Shape : uint8_t { Value, Reference, Block };
    Real value = 0;
    CellPos first;   // the reference, or the block's first corner
    CellPos second;  // the block's second corner (in order)
    Shape shape = Shape::Value;
    bool error = false;
  };

 private:
  // One reading of the text: false when it stopped (a syntax error, or the extended language
  // found while reading the arithmetic one: `restart`).
  bool ParseAll(Operand& result);
  bool Expression(unsigned h, unsigned minLevel, Operand& out);
  bool Signed(unsigned h, Operand& out);
  bool Primary(unsigned h, bool afterMinus, Operand& out);
  bool Call(unsigned h, Operand& out);

  // Reads the next token; in the arithmetic language a token of the extended one stops the
  // reading for a restart (false).
  bool Next();
  // A token is pushed onto a stack of h entries: false with "Parser stack overflow" when it is
  // full.
  bool Shift(unsigned h);
  bool Fail(SyntaxError error, bool back);
  // The block's sum (or the reference's value) in the place of the operand.
  void Resolve(Operand& op);
  // out op right for a binary operator (Add to Pow, or Compare with its token) into out.
  void Combine(compiled::ExtendedOp op, Token compare, Operand& out, Operand& right);
  // Tells an extended form's compiler of one instruction.
  void Form(compiled::ExtendedOp op, const void* operand = nullptr, std::size_t bytes = 0,
            int depth = -1);
  // Tells the compiler of a computing reduction, with the operands it reads.
  void Tell(Rule rule, CellPos first = {}, CellPos second = {}, Function function = Function::Abs);

  // The value of the cell at pos as a formula operand: an error for a label, a repeat, an
  // error value or a value that is not finite.
  bool CellValue(CellPos pos, Real& value) const;
  // The sum of a block (in order): an error for a cell that is not a number.
  bool BlockSum(CellPos first, CellPos second, Real& sum);
  bool SparseBlockSum(CellPos first, CellPos second, Real& sum);

  // The function applied to its arguments (function_eval.cc).
  void Evaluate(FunctionId id, Operand* args, int count, Operand& out);
  // Visits the cells that an aggregate argument gives, in position order: visit(const Cell*)
  // for every stored cell of a block or the cell of a reference (empty positions are not
  // visited). False when memory for the order of a large block could not be had.
  template <class Visit>
  bool EachCell(const Operand& arg, Visit visit);
  void Aggregate(FunctionId id, Operand* args, int count, Operand& out);
  void Lookup(FunctionId id, Operand* args, int count, Operand& out);

  TextBuffer* text = nullptr;
  const CellTable* cells = nullptr;
  uint16_t maxColumn = 0;
  uint16_t maxRow = 0;

  FormulaScanner scan_;
  SyntaxError error_ = SyntaxError::None;
  bool wide_ = false;     // reading the extended language
  bool restart_ = false;  // the arithmetic reading met the extended language
  bool hasReference_ = false;
  bool volatile_ = false;
  unsigned limit_ = StackSize;
  // Told of every shifted number and computing reduction while ParseCompiling runs.
  FormulaCompiler* compiler_ = nullptr;

  // Room for SparseBlockSum's stored cells of one visit, kept here since no memory may be
  // requested while parsing a text of the arithmetic language.
  struct FoundCell {
    uint32_t key;  // row-major: row in the high half, column in the low
    const Cell* cell;
  };
  static constexpr std::size_t FoundRoom = 8192;
  std::array<FoundCell, FoundRoom> found;
  // The extended functions' room: the cells of a large block in order, the numbers of a median.
  std::vector<FoundCell> ordered_;
  // The arguments of the calls being read, each call's above those of the calls around it.
  static constexpr unsigned ArgumentRoom = 512;
  std::array<Operand, ArgumentRoom> args_;
  unsigned argTop_ = 0;
  // The operands of an extended form's run.
  std::array<Operand, compiled::ExtendedDepth> runStack_;
  std::vector<Real> numbers_;
  std::mt19937_64 random_;
};

}  // namespace quorex
