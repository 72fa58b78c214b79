// The format commands: the format dialog, and giving a display format to the cursor cell or
// to the marked block of the current sheet, or taking the formats off the block. The format
// ranges belong to the sheet's FormatTable; these commands only ask and store.
#pragma once

#include <cstdint>

#include "cells/cell_format.h"

namespace quorex {

struct Application;

// The format dialog on the message line: "Dollar format" (yes gives 2 decimals and right
// justification without asking for them), "Number of decimal places" (0 to maxDecimals),
// "Justification - (L)eft, (C)enter, (R)ight" (L, C or R, other keys ignored), "Put commas in
// numbers". True with the composed byte in `format` when every question was answered; false
// (format untouched) when one was cancelled with ESC.
bool AskFormat(uint8_t maxDecimals, CellFormat& format);

// Main menu Format: the dialog, then the format for the cursor cell alone. The cell's overflow
// span is brought up to date and its row redrawn from the cursor column; the sheet is marked
// changed. Cancelled: nothing happens.
void FormatCurrentCell(Application& app);

// Block Format: with a block marked, the dialog, then the format for the whole block; the
// grid is redrawn and the block stays marked. Nothing without a marked block.
void FormatBlock(Application& app);

// Block Restore default format: with a block marked, takes every format off the block's cells
// (ranges reaching outside it keep their outside parts); the grid is redrawn and the block
// stays marked. Nothing without a marked block.
void RestoreBlockFormat(Application& app);

}  // namespace quorex
