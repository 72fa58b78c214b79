#include "io/sheet_csv.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/cp437_text.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "io/csv_writer.h"
#include "io/number_text.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// Bytes gathered before they go to the sink.
constexpr std::size_t FlushSize = 64 * 1024;

void AppendNumberField(std::string& out, bool error, Real value) {
  if (error) {
    out += "ERROR";
  } else {
    AppendShortestNumberText(out, value);
  }
}

// True when the label text, written as it is, would be read back as something other than
// that label.
bool NeedsLabelMark(std::string_view label) {
  if (label.empty()) return true;
  const char first = label[0];
  if (first == '=' || first == '\'' || first == '\\') return true;
  return ReadSignedNumber(label).has_value();
}

}  // namespace

std::string CsvFieldOf(const Cell& cell, CsvContents contents) {
  const bool formulas = contents == CsvContents::Formulas;
  std::string field;
  switch (cell.Kind()) {
    case CellKind::Empty:
      break;
    case CellKind::Value:
      AppendNumberField(field, cell.HasError(), cell.Value());
      break;
    case CellKind::Formula:
      if (formulas) {
        field = "=";
        AppendUtf8OfCp437(field, static_cast<const FormulaCell&>(cell).FormulaText().View());
      } else {
        AppendNumberField(field, cell.HasError(), cell.Value());
      }
      break;
    case CellKind::Text: {
      TextBuffer text;
      cell.CopyText(text);
      std::string_view label = text.View();
      if (!label.empty()) label.remove_prefix(1);  // the prefix character
      if (formulas && NeedsLabelMark(label)) field = "'";
      AppendUtf8OfCp437(field, label);
      break;
    }
    case CellKind::Repeat:
      if (formulas) {
        field = "\\";
        const char fill = static_cast<const RepeatCell&>(cell).Fill();
        AppendUtf8OfCp437(field, std::string_view(&fill, 1));
      }
      break;
  }
  return field;
}

bool WriteSheetCsv(const Spreadsheet& sheet, ByteSink& out, CsvContents contents,
                   const RowProgress& progress, char delimiter) {
  const CellTable& cells = sheet.cells();
  if (cells.Count() == 0) return true;
  const uint16_t lastColumn = sheet.lastUsed.col;
  const uint16_t lastRow = sheet.lastUsed.row;

  // The cells in row order without a lookup per position (a chain walk each, which misses the
  // cache on a large sheet): counted per row, then placed row by row in one visit of the
  // table, which also takes what a number's field needs, so that the rows are written from
  // these entries in order and only labels and formula texts reach back to their cells.
  struct Entry {
    Real value;
    const Cell* cell;
    uint16_t col;
    CellKind kind;
    bool error;
  };
  std::vector<uint32_t> rowStart(static_cast<std::size_t>(lastRow) + 2, 0);
  cells.VisitCells([&](const Cell* cell) { ++rowStart[cell->pos.row + 1]; });
  for (std::size_t r = 1; r < rowStart.size(); ++r) rowStart[r] += rowStart[r - 1];
  std::vector<Entry> ordered(static_cast<std::size_t>(cells.Count()));
  {
    std::vector<uint32_t> next(rowStart.begin(), rowStart.end() - 1);
    cells.VisitCells([&](const Cell* cell) {
      ordered[next[cell->pos.row]++] =
          Entry{cell->Value(), cell, cell->pos.col, cell->Kind(), cell->HasError()};
    });
  }

  std::string buffer;
  buffer.reserve(FlushSize + 4096);
  for (uint32_t row = 1; row <= lastRow; ++row) {
    const auto first = ordered.begin() + rowStart[row];
    const auto last = ordered.begin() + rowStart[row + 1];
    std::sort(first, last, [](const Entry& a, const Entry& b) { return a.col < b.col; });
    uint32_t col = 1;  // the column of the next field
    for (auto it = first; it != last; ++it) {
      buffer.append(it->col - col, delimiter);
      col = it->col;
      if (it->kind == CellKind::Value ||
          (it->kind == CellKind::Formula && contents == CsvContents::Values)) {
        AppendNumberField(buffer, it->error, it->value);  // never quoted
      } else {
        AppendCsvField(buffer, CsvFieldOf(*it->cell, contents), delimiter);
      }
    }
    buffer.append(lastColumn - col, delimiter);
    buffer += CsvLineEnd;
    if (buffer.size() >= FlushSize) {
      if (!out.Write(buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
    if (progress) progress(row, lastRow);
  }
  return out.Write(buffer.data(), buffer.size());
}

}  // namespace quorex
