// Sheet windows: the list of open sheets (at most MaxOpenSheets) and the horizontal windows
// they share between the title line and the message line. The list is owned by the
// application (app/application.h); sheets enter it only through AddSheet and leave it only
// through CloseSheet and at shutdown. A sheet's window number is its position in the list.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorex {

struct Application;
class SheetWindow;

// Appends a sheet and makes it current without laying out or drawing. An empty name gives
// an empty sheet; a name (used whole, as given) gives the sheet loaded from that file (an
// empty, unnamed sheet with that file's trouble shown when it cannot be read). False, with the list,
// the current sheet and the count unchanged, when MaxOpenSheets are open (nothing shown) or
// memory ran out ("Out of memory" shown by the allocation-failure handler).
bool AddSheet(Application& app, std::string_view name);

// AddSheet for a sheet read from bytes (the data piped into the program): unnamed, and
// changed, so that the data are not given up without the save question.
bool AddSheetFromBytes(Application& app, std::string_view bytes);

// AddSheet, then on success ShowWindows (the new sheet is the current one).
void OpenSheet(Application& app, std::string_view name);

// Gives every sheet of the list its window: rows 2 to rows - 2 shared out from the top, each
// window the standard height (rows - 3) / sheetCount, the last one taking the remainder.
void LayoutWindows(Application& app);

// LayoutWindows, a redraw of the whole screen, and the current sheet activated (its marker
// shown) with its cursor cell drawn.
void ShowWindows(Application& app);

// Closes the current sheet after its save question; the first sheet of the list becomes
// current. With a single sheet open, empties it instead (no file name). Lays out and redraws.
// When the user wanted the sheet saved and the save failed, nothing is closed.
void CloseSheet(Application& app);

// Puts `fresh` (a sheet with contents, not in the list) in the current sheet's place in the
// list and in its window, keeping its marked block, destroys the old sheet and lays the
// windows out again (without drawing). `fresh` becomes current. The sheets a command
// re-creates are built beside the old one and swapped in only once complete, so that a lack
// of memory leaves the old one as it was.
void ReplaceCurrentSheet(Application& app, SheetWindow* fresh);

// Makes the next sheet of the list current (after the last comes the first). Only when more
// than one sheet is open.
void NextSheet(Application& app);

// Open Load: with fewer than MaxOpenSheets open, asks "File to load" and opens a further
// sheet from that file; an empty answer does nothing.
void OpenLoad(Application& app);

// Open New: with fewer than MaxOpenSheets open, opens a further, empty sheet.
void OpenNew(Application& app);

// Close from the Spreadsheet menu: CloseSheet only when more than one sheet is open.
void CloseFromMenu(Application& app);

// The n-th sheet of the list (1 = firstSheet), or null when there is none.
SheetWindow* SheetNumber(Application& app, uint8_t n);

// The last sheet of the list, or null when the list is empty.
SheetWindow* LastSheet(Application& app);

}  // namespace quorex
