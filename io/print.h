// Printing a sheet: its used area, from A1 to lastUsed, cut into pages and written as text
// with the same cell texts the screen shows. Pages run left to right across a band of rows,
// then down to the next band. Every page is one blank line, the line of column letters (with
// borders, on the pages of the first band), 64 sheet rows (63 with borders), and a form feed;
// lines end with CR LF and are at most 80 characters, or 132 when compressed (the single
// character 15 goes first then). With borders the row numbers stand in front of the rows of
// the first page of every band.
//
// Three layers of entry:
//   PrintSheet (here)           the pages into any byte sink; no drawing, no questions
//   PrintToOutput (print_output.h)  the pages to a named output: the printer, a device, a file
//   SheetWindow::Print (app/print_dialog.cc)  the three questions, progress, ESC, the messages
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/byte_sink.h"

namespace quorex {

class Spreadsheet;

struct PrintOptions {
  bool compressed = false;  // 132 characters a line, character 15 first
  bool borders = false;     // column letters and row numbers
};

// Called before page `page` (from 1) is printed; false stops the print there, after the page
// before it. Pages are counted in 32 bits: a sheet holds at most 65535 x 65535 pages.
using BeforePage = std::function<bool(uint32_t page)>;

enum class PrintOutcome : uint8_t {
  Printed,      // every page was written
  Stopped,      // BeforePage stopped it
  WriteFailed,  // a write to the sink failed; nothing was written after it
};

// One print run: the state that lives while the pages of one sheet are written.
class PrintRun {
 public:
  PrintRun(const Spreadsheet& sheet, ByteSink& out, PrintOptions options);

  // Writes the character 15 when compressed, then every page. The sheet is not changed.
  PrintOutcome Run(const BeforePage& beforePage = {});

  // The border text of a row: with borders, on the first page of a band, the row number
  // left-justified in the sheet's rowNumberWidth characters; otherwise empty.
  std::string RowLabel(uint32_t row) const;
  // Pages written so far.
  uint32_t pages() const { return pages_; }

 private:
  // Writes the text and CR LF; a failure ends the run.
  void PrintLine(std::string_view text);
  // Writes the next page and moves on to the one after it (or finishes).
  void PrintPage();
  // Writes raw bytes; a failure ends the run.
  void Send(std::string_view bytes);

  const Spreadsheet& sheet_;
  ByteSink& out_;
  PrintOptions options_;
  int lineWidth_ = 80;
  // Sheet columns and rows are counted in 32 bits here so that stepping past 65535 ends the
  // run instead of wrapping to the first column or row.
  uint32_t startColumn_ = 1;
  uint32_t startRow_ = 1;
  uint32_t pageColumn_ = 1;
  uint32_t pageRow_ = 1;
  uint32_t pages_ = 0;
  bool error_ = false;
  bool finished_ = false;
};

// PrintRun over a sink: every page of the sheet, or up to a stop or a failed write.
PrintOutcome PrintSheet(const Spreadsheet& sheet, ByteSink& out, PrintOptions options,
                        const BeforePage& beforePage = {});

}  // namespace quorex
