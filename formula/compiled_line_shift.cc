/*
 * Walks the instructions of a compiled formula and rewrites the cell positions in their operands.
 * The caller's form is only read: ShiftCompiled copies it and patches the copy in place, so
 * instruction lengths and offsets stay as they were. Extended forms have their own codes and
 * operand sizes and take a separate walk. One reference that cannot be kept drops the whole copy.
 */
#include "formula/compiled_line_shift.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formula/compiled_formula.h"
#include "formula/compiled_run.h"

namespace quorex {

namespace {

void WritePos(uint8_t* p, CellPos pos) {
  std::memcpy(p, &pos.col, 2);
  std::memcpy(p + 2, &pos.row, 2);
}

// A block's corners moved one by one, the smaller first; false when nothing of it stays.
bool ShiftBlock(uint8_t* p, const LineShift& shift) {
  const CellPos first = compiled::ReadPos(p);
  const CellPos second = compiled::ReadPos(p + 4);
  const uint16_t a = shift.Of(first);
  const uint16_t b = shift.Of(second);
  uint16_t low = std::min(a, b);
  uint16_t high = std::max(a, b);
  if (!shift.Span(low, high)) return false;
  // Each result returns to the corner it came from, so a block written backwards stays so: with a
  // = 5 and b = 2, the first corner takes high and the second low.
  WritePos(p, shift.With(first, a <= b ? low : high));
  WritePos(p + 4, shift.With(second, a <= b ? high : low));
  return true;
}

// ShiftCompiled for an extended form (in the copy it is given).
SmallBlock ShiftExtended(SmallBlock shifted, const LineShift& shift) {
  // Skips the two bytes ahead of the code and the Extended code itself.
  uint8_t* p = shifted.data() + 3;
  uint8_t* const end = shifted.data() + shifted.size();
  while (p < end) {
    const auto op = static_cast<compiled::ExtendedOp>(*p);
    if (op == compiled::ExtendedOp::Cell) {
      const CellPos moved = shift.Moved(compiled::ReadPos(p + 1));
      if (moved.col == 0) return SmallBlock();
      WritePos(p + 1, moved);
    } else if (op == compiled::ExtendedOp::Block) {
      if (!ShiftBlock(p + 1, shift)) return SmallBlock();
    }
    p += 1 + compiled::ExtendedOperandBytes(op);
  }
  return shifted;
}

}  // namespace

SmallBlock ShiftCompiled(const SmallBlock& form, const LineShift& shift) {
  if (!form) return SmallBlock();
  SmallBlock shifted = SmallBlock::Make(form.size());
  if (!shifted) return shifted;
  std::memcpy(shifted.data(), form.data(), form.size());
  uint8_t* p = shifted.data() + 2;
  uint8_t* const end = shifted.data() + shifted.size();
  if (compiled::IsExtendedForm(form)) return ShiftExtended(std::move(shifted), shift);
  while (p < end) {
    const uint8_t code = *p;
    if (code < compiled::LeafCodes) {
      // The remainder is the operand kind; the quotient, the operation, has no bearing on the
      // shift.
      const auto leaf = static_cast<compiled::Leaf>(code % compiled::LeafSlots);
      if (leaf == compiled::Leaf::Block) {
        if (!ShiftBlock(p + 1, shift)) return SmallBlock();
      } else if (leaf != compiled::Leaf::Small && leaf != compiled::Leaf::Number) {
        const CellPos moved = shift.Moved(compiled::ReadPos(p + 1));
        if (moved.col == 0) return SmallBlock();
        WritePos(p + 1, moved);
      }
    }
    p += compiled::InstructionBytes(p);
  }
  return shifted;
}

}  // namespace quorex
