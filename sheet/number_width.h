// Quick measures of how wide a number shows, found without making its text: what
// recalculation uses to see that a result fits in its own column (and so runs over nothing),
// and how far one that does not fit runs over.
#pragma once

#include "cells/cell_format.h"
#include "base/real.h"

namespace quorex {

// At least the display width of the value in the format (the length of ValueText, plus 3
// for the dollar prefix), found without formatting it; a large number when the value is not
// finite or too large to tell quickly.
int NumberWidthBound(Real value, CellFormat format);

// Exactly the display width of the value in the format (the length of ValueText, plus 3 for
// the dollar prefix) when that can be told without formatting it, else -1 (the caller then
// measures the text): a value whose rounding may add an integer digit, a negative value
// below 1 in size (its sign may be dropped), and a value of 10^18 or more.
int NumberWidthExact(Real value, CellFormat format);

}  // namespace quorex
