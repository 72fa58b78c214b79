// Spreadsheet Print: prints the current sheet (its questions, pages and messages are the
// sheet's Print, sheet/print.h).
#pragma once

namespace quorex {

struct Application;

// Runs the current sheet's Print.
void PrintCurrentSheet(Application& app);

}  // namespace quorex
