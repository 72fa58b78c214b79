/*
 * Builds the cells of a sheet from what a workbook reader finds, and keeps a tally of what is lost
 * on the way. Each cell call checks damage_ first, then the position, then stores the content and,
 * where it takes one, the format. The first fault stays in damage_ and makes every later cell call
 * give false, which tells the reader to stop. Formats are held back as a run along one row, so
 * that neighbours with one format are stored as one range; the last run reaches the sheet only
 * through Finish.
 */
#include "io/workbook_import.h"

#include <cmath>

#include "base/cp437_text.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

WorkbookImport::WorkbookImport(Spreadsheet& sheet, WorkbookSyntax syntax)
    : sheet_(sheet), syntax_(syntax) {}

// Keeps the first fault only, as later ones may merely follow from it. The constant false lets a
// caller end with a store call or else this one.
bool WorkbookImport::Fault(LoadDamage damage) {
  if (damage_ == LoadDamage::None) damage_ = damage;
  return false;
}

// A cell outside is counted but is no fault, so callers give true and the read goes on. This must
// come before the casts to uint16_t, which would turn column 65537 into column 1.
bool WorkbookImport::Inside(uint32_t col, uint32_t row) {
  if (col >= 1 && col <= MaxColumns && row >= 1 && row <= MaxRows) return true;
  ++cellsOutside_;
  return false;
}

bool WorkbookImport::StoreValue(CellPos pos, bool error, Real value) {
  const TextBuffer none;
  return sheet_.StoreCell(CellKind::Value, pos, error, value, none) ||
         Fault(LoadDamage::OutOfMemory);
}

bool WorkbookImport::StoreLabel(CellPos pos, std::string_view utf8) {
  std::string label = "'";
  label += Cp437OfUtf8(utf8, unmapped_);
  // A line end inside a workbook's text shows as a blank in a one-line cell.
  for (char& c : label) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  // The limit is tested after the translation and includes the leading quote: an accented letter
  // of two UTF-8 bytes that maps counts as one.
  if (label.size() > TextBuffer::MaxLength) return Fault(LoadDamage::TextTooLong);
  TextBuffer text;
  if (!text.Assign(label)) return Fault(LoadDamage::OutOfMemory);
  return sheet_.StoreCell(CellKind::Text, pos, false, 0, text) || Fault(LoadDamage::OutOfMemory);
}

bool WorkbookImport::FlushFormats() {
  if (runEnd_ == 0) return true;
  const Block block{runStart_, CellPos{runEnd_, runStart_.row}};
  // A runEnd_ of 0 means that no run waits, which works because columns count from 1. It is
  // cleared before the store, so a run is handed over once even when that fails.
  runEnd_ = 0;
  return sheet_.SetFormat(block, runFormat_) || Fault(LoadDamage::OutOfMemory);
}

bool WorkbookImport::FormatCell(CellPos pos, std::optional<CellFormat> format) {
  if (!format) return true;
  // B3, C3 and D3 with one format move runEnd_ from 2 to 4 and become one block. A gap, another
  // row or another format stores the old run and starts a new one.
  if (runEnd_ != 0 && pos.row == runStart_.row && pos.col == runEnd_ + 1 &&
      *format == runFormat_) {
    runEnd_ = pos.col;
    return true;
  }
  if (!FlushFormats()) return false;
  runStart_ = pos;
  runEnd_ = pos.col;
  runFormat_ = *format;
  return true;
}

bool WorkbookImport::Number(uint32_t col, uint32_t row, Real value,
                            std::optional<CellFormat> format) {
  if (damage_ != LoadDamage::None) return false;
  if (!Inside(col, row)) return true;
  const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
  // Infinity and NaN become an error cell holding 0.
  return StoreValue(pos, !std::isfinite(value), std::isfinite(value) ? value : 0) &&
         FormatCell(pos, format);
}

bool WorkbookImport::Text(uint32_t col, uint32_t row, std::string_view utf8) {
  if (damage_ != LoadDamage::None) return false;
  if (!Inside(col, row)) return true;
  if (utf8.empty()) return true;
  return StoreLabel(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, utf8);
}

bool WorkbookImport::Error(uint32_t col, uint32_t row) {
  if (damage_ != LoadDamage::None) return false;
  if (!Inside(col, row)) return true;
  return StoreValue(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, true, 0);
}

bool WorkbookImport::Formula(uint32_t col, uint32_t row, std::string_view formula,
                             Real cachedValue, const std::string* cachedText,
                             std::optional<CellFormat> format) {
  if (damage_ != LoadDamage::None) return false;
  if (!Inside(col, row)) return true;
  const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
  if (const std::optional<std::string> ours = FormulaFromWorkbook(formula, syntax_);
      ours && ours->size() <= TextBuffer::MaxLength) {
    TextBuffer text;
    if (!text.Assign(*ours)) return Fault(LoadDamage::OutOfMemory);
    const Spreadsheet::EntryResult entered = sheet_.EnterText(pos, text);
    // Text can parse as something other than a formula, so the kind of the cell is checked too.
    // Parsed but not changed is taken as memory having run out.
    if (entered.parsed() && sheet_.cells().CellAt(pos)->Kind() == CellKind::Formula) {
      return entered.changed ? FormatCell(pos, format) : Fault(LoadDamage::OutOfMemory);
    }
    // Parsed to no formula (a constant) or not at all: the workbook's own value is kept.
    if (entered.parsed()) {
      bool deleted = false;
      sheet_.DeleteCell(pos, deleted);
    }
  }
  ++formulasAsValues_;
  if (cachedText != nullptr) return StoreLabel(pos, *cachedText);
  return StoreValue(pos, !std::isfinite(cachedValue), std::isfinite(cachedValue) ? cachedValue : 0) &&
         FormatCell(pos, format);
}

bool WorkbookImport::Width(uint32_t col, double characters) {
  // The negated comparison also turns away NaN. Below, 2.5 rounds to 3 and is taken, while 74.5
  // rounds to 75 and leaves the column as it was.
  if (col < 1 || col > MaxColumns || !(characters > 0)) return true;
  const long width = std::lround(characters);
  if (width < 3 || width > 74) return true;
  return sheet_.LoadColumnWidth(static_cast<uint16_t>(col), static_cast<uint8_t>(width)) ||
         Fault(LoadDamage::OutOfMemory);
}

// Does not look at damage_, so formats of cells stored before a fault still reach the sheet.
bool WorkbookImport::Finish() { return FlushFormats(); }

std::string WorkbookImport::Lost() const {
  std::string lost;
  const auto add = [&](const std::string& part) {
    if (!lost.empty()) lost += "; ";
    lost += part;
  };
  if (formulasAsValues_ > 0) add(Count(formulasAsValues_, "formula kept as a value", "formulas kept as values"));
  if (sheetsNotLoaded_ > 0) add(Count(sheetsNotLoaded_, "sheet not loaded", "sheets not loaded"));
  if (cellsOutside_ > 0) add(Count(cellsOutside_, "cell beyond the sheet's edge", "cells beyond the sheet's edge"));
  if (unmapped_ > 0) add(Count(unmapped_, "character shown as ?", "characters shown as ?"));
  return lost;
}

}  // namespace quorex
