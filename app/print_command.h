// Spreadsheet Print: prints the current sheet (its questions, pages and messages are the
// sheet's Print, sheet/print.h).
#pragma once

namespace quorex {

// Runs the current sheet's Print.
void PrintCurrentSheet();

}  // namespace quorex
