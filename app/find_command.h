// Find: moving the current sheet's cursor to the next cell that shows a text (the search is
// sheet/cell_find.h).
#pragma once

namespace quorex {

struct Application;

// Ctrl-F: asks "Find" (the answer kept in app.findText; an empty answer looks for the text
// looked for last), then moves the cursor to the next cell, row by row after the cursor and
// round to the start, whose shown text contains it in either case (FindNext), as GotoCell
// moves it: the window moves only when the cell lies outside it. "Not found" on the error line
// when no cell shows it. ESC, or an empty answer with nothing looked for yet, changes nothing.
void FindCell(Application& app);

// Ctrl-N: the next cell showing the text looked for last, as FindCell finds it; asks as
// FindCell does when nothing was looked for yet.
void FindNextCell(Application& app);

}  // namespace quorex
