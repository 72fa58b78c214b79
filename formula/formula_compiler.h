// FormulaCompiler: makes the compiled form of a formula (compiled_formula.h) while the parser
// parses its text. The parser tells it each number it shifts and each reduction that computes
// something, in the order it computes them; the compiler turns that order into accumulator
// instructions, with each operand resolved in the sheet's table as the parser reads it.
//
// One compiler serves one parse (FormulaParser::ParseCompiling, or TableParser's) and owns nothing but its
// fixed room; Finish hands the form over in a SmallBlock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "base/real.h"
#include "formula/compiled_formula.h"
#include "formula/parse_tables.h"

namespace quorex {

class CellTable;
struct StackEntry;

class FormulaCompiler {
 public:
  // Forms longer than this many bytes are not made: such formulas are parsed at each pass.
  static constexpr std::size_t Room = 1024;

  explicit FormulaCompiler(const CellTable& cells) : cells_(cells) {}

  // A number token was shifted with this value; `converted` false when its text did not convert
  // (the result is then an error value whatever else the formula holds).
  void Number(Real value, bool converted);
  // The parser reduced by `rule` (one of the rules that compute) with its right-hand side at
  // rhs, after it computed the value.
  void Reduced(Rule rule, const StackEntry* rhs);
  // Starts the form of a text of the extended language afresh (what was told before is
  // dropped): an extended form, told one instruction at a time through Extended.
  void BeginExtended();
  // One instruction of an extended form with its operand; `depth` is the number of operands it
  // leaves on the stack less the number it takes.
  void Extended(compiled::ExtendedOp op, const void* operand, std::size_t bytes, int depth);
  // After a parse without syntax error: the form, or an empty block when it grew past Room or
  // memory for it could not be had.
  SmallBlock Finish();

 private:
  // An operand on the way: a leaf not yet loaded, the value in the accumulator, or a value
  // pushed on the machine's stack.
  struct Item {
    enum class Place : uint8_t { Leaf, Accumulator, Stack };
    Place place = Place::Leaf;
    compiled::Leaf leaf = compiled::Leaf::Small;
    uint8_t operand[12] = {};
  };

  void PushLeaf(compiled::Leaf leaf, const uint8_t* operand);
  void Emit(uint8_t code, const uint8_t* operand = nullptr, std::size_t bytes = 0);
  void EmitLeaf(compiled::Operation operation, const Item& item);
  // Moves the item into the accumulator, pushing whatever the accumulator held first.
  void Load(Item& item);
  void Unary(compiled::Code code, int function = -1);
  void Binary(compiled::Operation leafRight, compiled::Operation leafLeft, compiled::Code pop);
  void Reference(CellPos pos);

  const CellTable& cells_;
  std::array<Item, 12> items_;
  std::size_t count_ = 0;
  std::array<uint8_t, Room> code_;
  std::size_t length_ = 0;
  bool tooLong_ = false;
  bool fails_ = false;
  bool extended_ = false;
  int depth_ = 0;  // operands on an extended form's stack
};

}  // namespace quorex
