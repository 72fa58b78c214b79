// The page layout of a print. A run keeps the first sheet column and row of the next page
// and that page's place in the page grid (page column across a band, page row down the
// bands); every page moves them on until the next page would start past lastUsed in both
// directions. All of them are 32-bit counts, so the steps past column or row 65535 end the
// run and never wrap.
#include "io/print.h"

#include <algorithm>

#include "base/text_conv.h"
#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

constexpr int PlainLineWidth = 80;
constexpr int CompressedLineWidth = 132;
constexpr uint32_t PageRows = 64;
constexpr char CompressedMode[] = "\x0f";  // shift-in: condensed print on dot-matrix printers
constexpr char LineEnd[] = "\r\n";
constexpr char FormFeed[] = "\f";

}  // namespace

PrintRun::PrintRun(const Spreadsheet& sheet, ByteSink& out, PrintOptions options)
    : sheet_(sheet),
      out_(out),
      options_(options),
      lineWidth_(options.compressed ? CompressedLineWidth : PlainLineWidth) {}

PrintOutcome PrintRun::Run(const BeforePage& beforePage) {
  // A failure here is not reported by itself: the sink keeps it, and the first line fails.
  if (options_.compressed) out_.Write(CompressedMode, 1);
  while (!finished_) {
    if (beforePage && !beforePage(pages_ + 1)) return PrintOutcome::Stopped;
    PrintPage();
  }
  return error_ ? PrintOutcome::WriteFailed : PrintOutcome::Printed;
}

std::string PrintRun::RowLabel(uint32_t row) const {
  if (!options_.borders || pageColumn_ != 1) return {};
  return LeftText(RowText(static_cast<uint16_t>(row)), sheet_.rowNumberWidth);
}

void PrintRun::Send(std::string_view bytes) {
  if (error_) return;
  if (!out_.Write(bytes.data(), bytes.size())) {
    error_ = true;
    finished_ = true;
  }
}

void PrintRun::PrintLine(std::string_view text) {
  Send(text);
  Send(LineEnd);
}

void PrintRun::PrintPage() {
  PrintLine("");
  if (error_) return;

  // Rows of this page. The border line takes one row of a full page; a shorter band at the
  // sheet's last rows keeps all of its rows, so the run always moves on.
  const uint32_t pageRows = options_.borders ? PageRows - 1 : PageRows;
  const uint32_t rows = std::min(pageRows, uint32_t{sheet_.maxRow} - startRow_ + 1);

  // Columns of this page: as many whole columns as fit the line after the row label.
  const std::string firstLabel = RowLabel(startRow_);
  const auto widthOf = [&](uint32_t column) {
    return column <= sheet_.maxColumn ? sheet_.ColumnWidth(static_cast<uint16_t>(column))
                                      : sheet_.defaultWidth;
  };
  int width = static_cast<int>(firstLabel.size());
  uint32_t columns = 0;
  while (width <= lineWidth_) {
    width += widthOf(startColumn_ + columns);
    ++columns;
  }
  columns = std::min(columns - 1, uint32_t{sheet_.maxColumn} - startColumn_ + 1);

  if (options_.borders && pageRow_ == 1) {
    std::string header(firstLabel.size(), ' ');
    for (uint32_t c = startColumn_; c < startColumn_ + columns; ++c) {
      const uint16_t column = static_cast<uint16_t>(c);
      header += CentreText(ColumnLetters(column), sheet_.ColumnWidth(column));
    }
    PrintLine(header);
    if (error_) return;
  }

  for (uint32_t r = startRow_; r < startRow_ + rows; ++r) {
    std::string line = RowLabel(r);
    for (uint32_t c = startColumn_; c < startColumn_ + columns; ++c) {
      line += sheet_.CellText(CellPos{static_cast<uint16_t>(c), static_cast<uint16_t>(r)});
    }
    PrintLine(line);
    if (error_) return;
  }

  startColumn_ += columns;
  if (startColumn_ <= sheet_.lastUsed.col) {
    ++pageColumn_;
  } else {
    startRow_ += rows;
    if (startRow_ <= sheet_.lastUsed.row) {
      ++pageRow_;
      pageColumn_ = 1;
      startColumn_ = 1;
    } else {
      finished_ = true;
    }
  }
  // A failed form feed ends the run like a failed line.
  Send(FormFeed);
  if (!error_) ++pages_;
}

PrintOutcome PrintSheet(const Spreadsheet& sheet, ByteSink& out, PrintOptions options,
                        const BeforePage& beforePage) {
  PrintRun run(sheet, out, options);
  return run.Run(beforePage);
}

}  // namespace quorex
