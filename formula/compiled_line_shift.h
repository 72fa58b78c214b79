// The compiled form of a formula moved with its text when a column or row is inserted or
// deleted: the program stays what it was, only the positions of its references move, as
// ShiftLineReferences (formula/reference_shift.h) moves them in the text. So the column and row
// operations need not parse and compile every shifted formula again.
#pragma once

#include "base/memory.h"
#include "cells/line_shift.h"

namespace quorex {

// A copy of the form (formula/compiled_formula.h) with every reference moved by the shift: a
// single reference as LineShift::Single moves it, a block corner by corner as LineShift::Span
// does. A single reference keeps the cell address it was resolved to: the cells move with the
// shift, so the one at the new position is the one that was at the old (or none). Empty when
// the form is, when some reference would leave the sheet (the shifted text then no longer
// parses, and has no form), or when no quiet memory was had (the text is then compiled anew).
SmallBlock ShiftCompiled(const SmallBlock& form, const LineShift& shift);

}  // namespace quorex
