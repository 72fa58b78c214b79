// RecalcDifferential (tests and fuzzing only): two sheets given the same cells and the same
// edits through every writer of a sheet (entry, delete, block delete and copy, column and row
// insert and delete, undo and redo, formats, widths, formula display, Zap, save and load),
// one recalculated by Recalc, the other by RecalcEverything, and the comparison of the two:
// every cell's kind, 10-byte result and error flag, every span, the used extent and the syntax
// messages. The caller owns the console (a ScriptedConsole) that both sheets draw into.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "app/sheet_window.h"

namespace quorex {

class RecalcDifferential {
 public:
  // Both sheets empty, in the same window (rows 2 .. 23 of an 80-column screen). `scratch` is
  // a file name the save-and-load edits may write (and leave behind).
  explicit RecalcDifferential(std::string scratch);
  ~RecalcDifferential();

  // Enters the text at the named cell of both sheets as cell entry does.
  void EnterBoth(std::string_view name, std::string_view text);
  // Recalculates both (the sheet by Recalc with display, the reference by RecalcEverything).
  void RecalcBoth();
  // One random edit of both sheets, chosen by `choice`; with Autocalc on (most edits) both are
  // recalculated after it.
  void Edit(uint64_t choice);
  // A random sheet then `edits` random edits, each followed by the comparison; the first
  // difference found, or empty. With `bulk`, as many cells more beside the random ones (enough
  // of them make a load place the cells in the order of their positions).
  std::string RunSession(uint32_t seed, int edits, int bulk = 0);
  // Empty when the two sheets agree (and every pass of the sheet drew what a fresh drawing of
  // its grid shows); otherwise what differs first.
  std::string Difference();

  // The value of a named cell of a sheet.
  static long double ValueAt(const SheetWindow& sheet, std::string_view name);

  SheetWindow sheet;      // recalculated by Recalc
  SheetWindow reference;  // recalculated by RecalcEverything

  // The syntax messages each sheet's passes gave, and the last one's text.
  static int sheetMessages;
  static int referenceMessages;
  static std::string lastSheetMessage;
  static std::string lastReferenceMessage;

 private:
  std::string RandomFormula();
  std::string RandomReference();
  std::string RandomText();
  CellPos RandomPos();
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  std::string scratch_;
  std::string screenDifference_;
  std::mt19937 random_{1};
};

// The ShowErrorAndWait of each sheet: counts the message.
void MessageToSheet(std::string_view message);
void MessageToReference(std::string_view message);

}  // namespace quorex
