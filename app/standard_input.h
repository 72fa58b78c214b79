// The data piped into the program: standard input read whole before the terminal is opened
// (the keys then come from the terminal itself), and loaded into an unnamed sheet.
#pragma once

#include <string>
#include <string_view>

#include "console/message_line.h"
#include "sheet/sheet_io.h"

namespace quorex {

class Spreadsheet;

// Reads standard input to its end into bytes. False when a read failed (bytes then holds
// what came before the failure).
bool ReadStandardInput(std::string& bytes);

// Loads the sheet (new, or emptied with Done) from bytes as Load reads a file, with the
// progress message and the trouble shown through showError. The sheet is left unnamed and
// changed, so that the data are not given up without the save question.
LoadResult LoadSheetFromBytes(Spreadsheet& sheet, std::string_view bytes,
                              ShowErrorAndWait showError);

}  // namespace quorex
