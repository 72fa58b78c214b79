// The block commands that move or remove cells: Block Delete and Block Copy on the marked
// block of the current sheet (the block is marked with Ins and the cursor keys,
// app/cursor_moves.h). Both unmark the block when they are done.
#pragma once

namespace quorex {

struct Application;

// Block Delete: with a block marked, deletes every cell inside it. When a cell was deleted:
// the block is unmarked, lastUsed recomputed from the remaining cells, the sheet marked
// changed, recalculated (without display) when autoCalc is on, and the grid redrawn. A block
// without cells is only unmarked. Nothing without a marked block.
void DeleteMarkedBlock(Application& app);

// Block Copy: with a block marked, asks "Copy to spreadsheet number (0 = current)" (only when
// more than one sheet is open), "Copy to cell", "Copy formula columns literally" and "Copy
// formula rows literally"; ESC at any of them ends the command with nothing changed. Then
// copies the block row by row, each row from left to right, so that the block's top-left cell
// lands on the cell asked for: each destination cell is emptied, then given a copy of its
// source cell (an empty source leaves it empty). Where source and destination overlap in one
// sheet, a cell already written is read again as a source. Positions past the sheet's last
// column or row are skipped. Formula references follow the copy, for columns and rows, unless
// the matching question was answered "Y". The destination's extent is recomputed, it is
// marked changed, recalculated (without display) when autoCalc is on and its grid redrawn;
// the block is unmarked. Shows "Copying block" meanwhile. The walk is the destination
// sheet's CopyCells; lack of memory stops it with the cells copied so far kept.
void CopyBlock(Application& app);

}  // namespace quorex
