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

  std::string buffer;
  buffer.reserve(FlushSize + 4096);
  bool written = true;
  uint32_t row = 1;  // the row being written
  uint32_t col = 1;  // the column of its next field
  // Ends the records up to (not including) row `until`, empty ones too.
  const auto endRowsBefore = [&](uint32_t until) {
    for (; row < until && written; ++row) {
      buffer.append(lastColumn - col, delimiter);
      buffer += CsvLineEnd;
      col = 1;
      if (buffer.size() >= FlushSize) {
        written = out.Write(buffer.data(), buffer.size());
        buffer.clear();
      }
      if (progress) progress(row, lastRow);
    }
  };
  // Writes the cell's field; the cells come in row order, each row from left to right.
  const auto writeCell = [&](const Cell& cell) {
    endRowsBefore(cell.pos.row);
    buffer.append(cell.pos.col - col, delimiter);
    col = cell.pos.col;
    const CellKind kind = cell.Kind();
    if (kind == CellKind::Value || (kind == CellKind::Formula && contents == CsvContents::Values)) {
      AppendNumberField(buffer, cell.HasError(), cell.Value());  // never quoted
    } else {
      AppendCsvField(buffer, CsvFieldOf(cell, contents), delimiter);
    }
  };

  // Right after a load the cells lie in row order, and the table lists them so.
  if (!cells.VisitPlacedCells([&](const Cell* cell) {
        if (written) writeCell(*cell);
      })) {
    // Otherwise the cells are put in row order without a lookup per position (a chain walk
    // each, which misses the cache on a large sheet): one walk of the table lists each cell
    // with its position and counts the cells of each row, then the list is placed row by
    // row. The walk writes its list in order and the placing reads it in order, so that only
    // the placing's writes and the rows' reads of their cells land anywhere, and those are
    // independent of each other: the cells are asked for some entries ahead of their use.
    struct Placed {
      const Cell* cell;
      uint32_t key;  // row << 16 | column
    };
    std::vector<uint32_t> rowStart(static_cast<std::size_t>(lastRow) + 2, 0);
    std::vector<Placed> ordered;
    {
      std::vector<Placed> found;
      found.reserve(static_cast<std::size_t>(cells.Count()));
      cells.VisitCells([&](const Cell* cell) {
        ++rowStart[cell->pos.row + 1];
        found.push_back(Placed{cell, uint32_t{cell->pos.row} << 16 | cell->pos.col});
      });
      for (std::size_t r = 1; r < rowStart.size(); ++r) rowStart[r] += rowStart[r - 1];
      ordered.resize(found.size());
      std::vector<uint32_t> next(rowStart.begin(), rowStart.end() - 1);
      for (const Placed& placed : found) ordered[next[placed.key >> 16]++] = placed;
    }
    constexpr std::size_t Ahead = 16;
    const auto byKey = [](const Placed& a, const Placed& b) { return a.key < b.key; };
    for (uint32_t r = 1; r <= lastRow && written; ++r) {
      const std::size_t first = rowStart[r];
      const std::size_t last = rowStart[r + 1];
      // A row's cells came in table order: into column order (rows are short; long ones
      // sort).
      if (last - first > 32) {
        std::sort(ordered.begin() + static_cast<std::ptrdiff_t>(first),
                  ordered.begin() + static_cast<std::ptrdiff_t>(last), byKey);
      } else {
        for (std::size_t i = first + 1; i < last; ++i) {
          const Placed placed = ordered[i];
          std::size_t j = i;
          for (; j > first && byKey(placed, ordered[j - 1]); --j) ordered[j] = ordered[j - 1];
          ordered[j] = placed;
        }
      }
      for (std::size_t i = first; i < last && written; ++i) {
        if (i + Ahead < ordered.size()) __builtin_prefetch(ordered[i + Ahead].cell);
        writeCell(*ordered[i].cell);
      }
    }
  }
  endRowsBefore(lastRow + 1);
  if (!written) return false;
  return out.Write(buffer.data(), buffer.size());
}

}  // namespace quorex
