// The file commands of the Spreadsheet menu and their keys: Load (F3), Save (F2), Write
// (Alt-F2) and Zap. Each works on the application's current sheet; loading and saving
// problems are shown by the sheet's own load and save (sheet/spreadsheet.h). A command that
// replaces the sheet's contents asks the save question first and is cancelled, with the
// sheet as it was, when the user wanted it saved and the save failed.
#pragma once

namespace quorex {

struct Application;

// Load: asks "File to load" (an empty answer does nothing, not even the save question),
// asks the save question, and replaces the current sheet by the sheet read from that file,
// in the same window, with its cursor at the first cell. A file that cannot be read leaves
// an empty, unnamed sheet; a damaged one leaves the part read, unnamed and changed. The new
// sheet is built beside the old one: without memory for it the old one stays.
void LoadFile(Application& app);

// Save: writes the current sheet to its file at once, without a question; a sheet without a
// file name does Write instead.
void SaveFile(Application& app);

// Write: asks "File to save" (an empty answer does nothing) and, for an existing file, "The
// file exists.  Overwrite it" (anything but Y does nothing), then saves the sheet under that
// name, which the sheet takes when the save succeeds, and shows the name.
void WriteFile(Application& app);

// Zap: asks the save question, then empties the current sheet in its window; it keeps its
// file name and has no unsaved changes. Without memory for the empty sheet the old one
// stays.
void ZapSheet(Application& app);

}  // namespace quorex
