// WorkbookImport: what the xlsx and ods readers hand over, cell by cell, made into the cells
// of a sheet, with a count of what could not be carried over for the one message after the
// load. Numbers, texts, truth values (1 and 0) and error values become value and label
// cells; a formula becomes this program's formula where it translates
// (io/formula_translation.h) and parses here, otherwise its cached value. Widths and number
// formats are taken where they map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/real.h"
#include "cells/cell_format.h"
#include "cells/cell_pos.h"
#include "io/formula_translation.h"
#include "sheet/sheet_io.h"

namespace quorex {

class Spreadsheet;

class WorkbookImport {
 public:
  // The sheet must be initialised and empty.
  WorkbookImport(Spreadsheet& sheet, WorkbookSyntax syntax);

  // Positions are from 1, and may lie beyond the sheet (counted, not stored). Each gives
  // false once the read must stop (memory ran out, a text too long): damage() tells why.
  bool Number(uint32_t col, uint32_t row, Real value, std::optional<CellFormat> format = {});
  bool Text(uint32_t col, uint32_t row, std::string_view utf8);
  bool Error(uint32_t col, uint32_t row);
  // A formula with what the workbook computed for it: a number, or a text (cachedText set).
  bool Formula(uint32_t col, uint32_t row, std::string_view formula, Real cachedValue,
               const std::string* cachedText, std::optional<CellFormat> format = {});
  // A column's width in characters.
  bool Width(uint32_t col, double characters);
  // Formats waiting to be stored go to the sheet; call once the cells are read.
  bool Finish();

  // The first fault that ended the read (None while it goes on).
  LoadDamage damage() const { return damage_; }
  // Notes a fault of the file itself (a damaged container or part): the read stops.
  void Damaged() {
    if (damage_ == LoadDamage::None) damage_ = LoadDamage::CutShort;
  }
  // Sheets of the workbook that were not loaded.
  void SheetsNotLoaded(std::size_t count) { sheetsNotLoaded_ = count; }
  // What could not be carried over, for the message ("12 formulas kept as values; 2 sheets
  // not loaded"), or "".
  std::string Lost() const;

 private:
  bool Fault(LoadDamage damage);
  bool Inside(uint32_t col, uint32_t row);
  bool StoreValue(CellPos pos, bool error, Real value);
  bool StoreLabel(CellPos pos, std::string_view utf8);
  bool FormatCell(CellPos pos, std::optional<CellFormat> format);
  bool FlushFormats();

  Spreadsheet& sheet_;
  WorkbookSyntax syntax_;
  LoadDamage damage_ = LoadDamage::None;
  std::size_t formulasAsValues_ = 0;
  std::size_t cellsOutside_ = 0;
  std::size_t sheetsNotLoaded_ = 0;
  uint32_t unmapped_ = 0;
  // A run of cells of one row with one format, stored as one range.
  CellPos runStart_{0, 0};
  uint16_t runEnd_ = 0;
  CellFormat runFormat_;
};

}  // namespace quorex
