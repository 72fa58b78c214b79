// The program's loading and saving of sheets in every format io/ knows (io/sheet_formats.h),
// with what the commands add: the progress message, the error line, the questions. Load,
// Open Load, the command line and the data piped in read through LoadSheetFile and
// LoadSheetBytes; Save, Write and the save question write through SaveSheetAs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file_format.h"
#include "sheet/sheet_io.h"

namespace quorex {

class SheetWindow;

// Loads the sheet (new, or emptied with Done) from the named file, recognised by its content,
// with "Loading spreadsheet" shown meanwhile; afterwards the load's trouble ("Cannot open
// file", "Not a Quorex v2.0 spreadsheet file", the damage message) and what could not be
// carried over go to the error line. The sheet remembers the format it was read in, so that
// F2 writes that format back.
// A workbook of several sheets asks WhichSheetQuestion (ESC or 1: the first sheet) and reads
// the sheet chosen; the message then tells how many sheets were not loaded.
LoadResult LoadSheetFile(SheetWindow& sheet, std::string_view name);

// "Which sheet (1 Data, 2 Sums, 3 Notes)", the names cut to fit the message line.
std::string WhichSheetQuestion(const std::vector<std::string>& names);

// LoadSheetFile over bytes already read (the data piped into the program). The sheet is left
// unnamed, and changed unless the bytes were none, so that the data are not given up
// without the save question.
LoadResult LoadSheetBytes(SheetWindow& sheet, std::string_view bytes);

// Writes the sheet to the named file in `format`, with "Saving spreadsheet" shown
// meanwhile. A format that keeps values only (CSV, TSV) asks "CSV keeps values only: save
// anyway" (TSV for TSV) before the first such save of the sheet; anything but Y leaves the
// sheet and the file untouched. On success the sheet takes the name and the format and is
// marked unchanged; on failure "Cannot open file" or "Disk full" is shown and the name, the
// format and the changed flag stay. True when saved.
bool SaveSheetAs(SheetWindow& sheet, std::string_view name, FileFormat format);

// The format a save of the sheet under `name` writes: the sheet's own for its own file name,
// otherwise the one the name's extension asks for.
FileFormat SaveFormatFor(const SheetWindow& sheet, std::string_view name);

// The save question (Spreadsheet::AskSave) with the save through SaveSheetAs in the format
// SaveFormatFor gives.
SaveAnswer AskSaveSheet(SheetWindow& sheet);

}  // namespace quorex
