// The commands that change one cell of the current sheet or move its cursor to a typed cell:
// cell entry (typing and Edit), Del and Goto. Each works on app.currentSheet.
//
// Cell entry runs the application's entry editor (Application::entryEditor) across the whole
// message line; the editor is made at the start of an entry and released at its end. Entered
// texts are classified and evaluated by the one formula parser (formula/formula_parser.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "cells/cell_pos.h"

namespace quorex {

struct Application;
class SheetWindow;

// Cell entry started by typing a character 20h-7Eh other than "/": the editor starts with
// that character. Enter stores what the text makes (number, label, formula or repeat cell) at
// the cursor, replacing the cell there; a formula that does not parse is reported and edited
// again with the editing cursor at the error. ESC, or Enter on an emptied text, leaves the
// cell as it was. After a store: the sheet is marked changed, recalculated (with display)
// when autoCalc is on, and the cursor's row is redrawn from the cursor column.
void EnterCell(Application& app, uint8_t firstCharacter);

// Cell entry from the main menu's Edit: as EnterCell, with the editor holding the text that
// re-creates the cursor cell (empty for an empty cell).
void EditCell(Application& app);

// Cell entry of a pasted line: as EnterCell, the editor starting with the text (code page 437)
// as if it had been typed; a text the editor cannot hold is cut to its length.
void EnterCellText(Application& app, std::string_view text);

// Del: deletes the cursor cell. When there was one: lastUsed is brought up to date, the sheet
// is marked changed and recalculated (with display) when autoCalc is on, and the cursor's row
// is redrawn from the cursor column. An empty position changes nothing.
void DeleteCurrentCell(Application& app);

// F5 and the main menu's Goto: asks "Go to cell". A cell inside the window gets the cursor
// with only the old and the new cursor cell redrawn; a cell outside is put at the window's top
// left (as near as the sheet's edges allow) and the window redrawn. The marked block is left
// as it is. ESC changes nothing.
void GotoCell(Application& app);

// GotoCell's move, for every command that takes the cursor to a cell (Find, a mouse click): a
// cell inside the window gets the cursor with the old and the new cursor cell redrawn; a cell
// outside is put at the window's top left and the window redrawn. The block is left alone.
void JumpCursor(SheetWindow& sheet, CellPos pos);

// Redraws the sheet's cursor row from the cursor column to the window's right column: what a
// change of the cursor cell (entry, deletion, format) can alter, its text running over its
// right neighbours included.
void RedrawCursorRow(const SheetWindow& sheet);

}  // namespace quorex
