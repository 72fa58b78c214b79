// The system's clipboard: a bracketed paste from the terminal entered into the current sheet,
// and the marked block sent out to the terminal's clipboard (OSC 52).
#pragma once

#include <cstddef>
#include <string>

namespace quorex {

struct Application;
class SheetWindow;
struct Block;

// The largest block text CopyBlockOut sends; terminals take no more in one sequence.
inline constexpr std::size_t MaxClipboardBytes = 1000000;

// A paste (Key::Paste; its text from the terminal, UTF-8). Text with tabs or line ends is
// split into rows and fields (io/paste_grid.h) and entered from the cursor cell right and down,
// each non-empty field as cell entry reads it (a text cell entry refuses becomes a label of
// the whole field), one step of the history; the sheet is then marked changed, recalculated
// when autoCalc is on and its grid redrawn. A grid that would run past the sheet's last column
// or row is refused with "The paste does not fit: it runs past the last column or row" and
// nothing is entered. One line without tabs starts cell entry with the line as if typed.
void PasteIntoSheet(Application& app);

// The marked block's used cells as tab-separated text, as the cells show (FindText,
// sheet/cell_find.h), rows ended by line ends, in UTF-8.
std::string BlockText(const SheetWindow& sheet, const Block& block);

// Alt-C: with a block marked, sends BlockText to the terminal's clipboard (OSC 52); the block
// stays marked. A text past MaxClipboardBytes is refused with "The block is too large for the
// clipboard". Nothing without a marked block.
void CopyBlockOut(Application& app);

}  // namespace quorex
