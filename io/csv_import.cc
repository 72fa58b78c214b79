/*
 * Turns delimited text into cells of a sheet, one record at a time. ImportDelimited pulls records
 * from a CsvReader, converts each non-empty field to code page 437 and hands it to ImportField,
 * which picks the cell kind from the field's first characters. Decimal-comma numbers are tried
 * before that and stored directly. The first failure ends the import, and the result then carries
 * the position that ImportProblem puts into words.
 */
#include "io/csv_import.h"

#include <optional>
#include <vector>

#include "base/cp437_text.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/text_buffer.h"
#include "io/number_text.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

constexpr uint32_t MaxRecords = SheetMaxRow;
constexpr uint32_t MaxFields = SheetMaxColumn;
// Records between two progress calls.
constexpr uint32_t ProgressEvery = 4096;

ImportStatus StoreText(Spreadsheet& sheet, CellKind kind, CellPos pos, std::string_view text,
                       Real value = 0) {
  // Checked ahead of Assign, whose failure is reported as NoMemory, so that an overlong text gets
  // its own status.
  if (text.size() > TextBuffer::MaxLength) return ImportStatus::TextTooLong;
  TextBuffer buffer;
  if (!buffer.Assign(text)) return ImportStatus::NoMemory;
  return sheet.StoreCell(kind, pos, false, value, buffer) ? ImportStatus::Imported
                                                          : ImportStatus::NoMemory;
}

// The added quote counts towards the limit: a label of exactly TextBuffer::MaxLength characters is
// already TextTooLong.
ImportStatus StoreLabel(Spreadsheet& sheet, CellPos pos, std::string_view label) {
  std::string text = "'";
  text += label;
  return StoreText(sheet, CellKind::Text, pos, text);
}

// True when cell entry reads the text as an expression (not as a label or a repeat cell).
bool EntryParsesAsExpression(std::string_view text) {
  if (text.empty() || text[0] == '\'' || text[0] == ' ') return false;
  return !(text.size() == 2 && text[0] == '\\');
}

}  // namespace

std::string ImportProblem(const ImportResult& result) {
  const std::string record = "row " + std::to_string(result.record);
  const std::string field = record + ", column " + std::to_string(result.field) + ": ";
  switch (result.status) {
    case ImportStatus::Imported:
      return "";
    case ImportStatus::BadCsv:
      return "line " + std::to_string(result.line) + ": " +
             std::string(CsvStatusMessage(result.csvStatus));
    case ImportStatus::TooManyRows:
      return record + ": a sheet has at most 65535 rows";
    case ImportStatus::TooManyColumns:
      return field + "a sheet has at most 65535 columns";
    case ImportStatus::TextTooLong:
      return field + "the text is longer than a cell may hold (65519 characters)";
    case ImportStatus::NoMemory:
      return "out of memory";
  }
  return "";
}

// The order of the tests decides the kind. "'abc" already has its quote and is stored as it
// stands, while "='x" fails the expression test and becomes the label "'='x".
ImportStatus ImportField(Spreadsheet& sheet, CellPos pos, std::string_view field) {
  if (field.empty()) return ImportStatus::Imported;
  if (field[0] == '\'') return StoreText(sheet, CellKind::Text, pos, field);
  if (field.size() == 2 && field[0] == '\\') {
    return StoreText(sheet, CellKind::Repeat, pos, field);
  }
  if (field[0] == '=') {
    const std::string_view formula = field.substr(1);
    if (EntryParsesAsExpression(formula)) {
      if (formula.size() > TextBuffer::MaxLength) return ImportStatus::TextTooLong;
      TextBuffer text;
      if (!text.Assign(formula)) return ImportStatus::NoMemory;
      const Spreadsheet::EntryResult entered = sheet.EnterText(pos, text);
      // A formula that parsed but left the sheet unchanged counts as out of memory; one that did
      // not parse falls through to a label of the whole field, "=" included.
      if (entered.parsed())
        return entered.changed ? ImportStatus::Imported : ImportStatus::NoMemory;
    }
    return StoreLabel(sheet, pos, field);
  }
  if (const std::optional<Real> value = ReadSignedNumber(field)) {
    return StoreText(sheet, CellKind::Value, pos, {}, *value);
  }
  return StoreLabel(sheet, pos, field);
}

ImportResult ImportCsv(std::string_view csv, Spreadsheet& sheet, const ImportProgress& progress) {
  return ImportDelimited(csv, DelimitedDialect{}, sheet, progress);
}

ImportResult ImportDelimited(std::string_view csv, const DelimitedDialect& dialect,
                             Spreadsheet& sheet, const ImportProgress& progress) {
  ImportResult result;
  CsvReader reader(csv, dialect.delimiter);
  std::vector<std::string> fields;
  for (;;) {
    const CsvStatus status = reader.Next(fields);
    if (status == CsvStatus::End) break;
    if (status != CsvStatus::Record) {
      result.status = ImportStatus::BadCsv;
      result.csvStatus = status;
      result.line = reader.line();
      // records() is the number of the record last delivered, so the malformed one is the next.
      result.record = reader.records() + 1;
      return result;
    }
    const uint32_t record = reader.records();
    for (uint32_t k = 0; k < fields.size(); ++k) {
      // Skipped before the limits are tested, so empty fields past the last row or column do no
      // harm.
      if (fields[k].empty()) continue;
      // Set before anything can fail, so that every return below reports this field's place.
      result.record = record;
      result.field = k + 1;
      result.line = reader.line();
      if (record > MaxRecords) {
        result.status = ImportStatus::TooManyRows;
        result.field = 0;
        return result;
      }
      if (k + 1 > MaxFields) {
        result.status = ImportStatus::TooManyColumns;
        return result;
      }
      const std::string text = Cp437OfUtf8(fields[k], result.unmapped);
      // The limit checks above keep both casts from wrapping. The first field of record 1 goes to
      // column 1, row 1.
      const CellPos pos{static_cast<uint16_t>(k + 1), static_cast<uint16_t>(record)};
      const std::optional<Real> comma =
          dialect.decimalComma ? ReadDecimalCommaNumber(text) : std::nullopt;
      result.status = comma ? StoreText(sheet, CellKind::Value, pos, {}, *comma)
                            : ImportField(sheet, pos, text);
      if (!result.ok()) return result;
      ++result.cells;
    }
    if (progress && record % ProgressEvery == 0) progress(reader.offset(), csv.size());
  }
  // A successful import still holds the place of its last non-empty field; only the counts are
  // kept.
  result.record = result.field = result.line = 0;
  return result;
}

}  // namespace quorex
