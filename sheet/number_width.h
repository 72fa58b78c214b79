// A quick bound on how wide a number shows: what recalculation uses to see, without making
// the text, that a result fits in its own column (and so runs over nothing).
#pragma once

#include "cells/cell_format.h"
#include "console/base/real.h"

namespace quorex {

// At least the display width of the value in the format (the length of ValueText, plus 3
// for the dollar prefix), found without formatting it; a large number when the value is not
// finite or too large to tell quickly.
int NumberWidthBound(Real value, CellFormat format);

}  // namespace quorex
