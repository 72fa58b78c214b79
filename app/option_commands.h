// The option commands of the Options menu and their keys, and Quit. Formula display and
// automatic recalculation are settings of each sheet: they change the current sheet only.
#pragma once

namespace quorex {

struct Application;

// Options Screen lines: switches between 25 rows and the terminal's full height, hides the
// cursor again, lays every window out anew for the new number of rows and redraws the screen.
void ScreenLines(Application& app);

// Options Recalc and F9: recalculates the current sheet, redrawing the visible cells whose
// values were computed again.
void RecalcSheet(Application& app);

// Options Formula display and F7: the current sheet shows formulas instead of their values,
// or values again; its corner shows "F" while formulas are shown.
void FormulaDisplay(Application& app);

// Options Autocalc and F8: switches the current sheet's automatic recalculation; switched on,
// the sheet is recalculated at once (with display). The corner shows "A" while it is on.
void ToggleAutocalc(Application& app);

// Main menu Quit: ends the main loop after this command, without a question; the save
// questions follow at shutdown.
void Quit(Application& app);

}  // namespace quorex
