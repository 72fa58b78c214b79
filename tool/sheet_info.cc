/*
 * Reads a sheet file section by section into tables of its own and turns the outcome into a text
 * report. ReadSheetInfo loads widths, formats and cells in that order; the first stream fault ends
 * the loading, but what was read by then is still summed up. FormatSheetInfo works from the filled
 * SheetInfo alone and never touches the stream, so a damaged file gets the same report with its
 * damage told at the end.
 */
#include "tool/sheet_info.h"

#include <algorithm>
#include <cstdio>

#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_table.h"

namespace quorex {
namespace {

std::string CellName(CellPos pos) { return ColumnLetters(pos.col) + RowText(pos.row); }

std::string SectionName(SheetSection section) {
  switch (section) {
    case SheetSection::Widths:
      return "column widths";
    case SheetSection::Formats:
      return "format ranges";
    case SheetSection::Cells:
      return "cells";
    case SheetSection::AfterCells:
      return "end";
  }
  return "";
}

// What `info` means depends on the status: a system error number, a type id or a text length. A
// status without wording of its own is given by its number.
std::string Fault(StreamStatus status, uint16_t info) {
  switch (status) {
    case StreamStatus::ReadError:
      return "the file ends early";
    case StreamStatus::SystemError:
      return "a read failed (error " + std::to_string(info) + ")";
    case StreamStatus::GetError:
      return "a cell of an unknown kind (type id " + std::to_string(info) + ")";
    case StreamStatus::TooLong:
      return "a text of " + std::to_string(info) + " characters, longer than a text may be";
    case StreamStatus::NoMemory:
      return "memory ran out";
    case StreamStatus::Ok:
    case StreamStatus::OpenError:
    case StreamStatus::WriteError:
    case StreamStatus::PutError:
      break;
  }
  return "stream status " + std::to_string(static_cast<int>(status));
}

int32_t SectionCount(const SheetHeader& header, SheetSection section) {
  switch (section) {
    case SheetSection::Widths:
      return header.widthCount;
    case SheetSection::Formats:
      return header.formatCount;
    case SheetSection::Cells:
      return header.cellCount;
    case SheetSection::AfterCells:
      break;
  }
  return 0;
}

}  // namespace

bool SheetInfo::damaged() const {
  // Dropped entries count as damage even when the stream itself was read without a fault.
  return status != StreamStatus::Ok || trailingBytes > 0 ||
         dropped[0] + dropped[1] + dropped[2] > 0;
}

uint32_t SheetInfo::cellCount() const { return kinds[1] + kinds[2] + kinds[3] + kinds[4]; }

SheetInfo ReadSheetInfo(ObjectStream& stream) {
  SheetInfo info;
  if (stream.status() != StreamStatus::Ok || !ReadSheetMagic(stream)) return info;
  info.isSheet = true;
  info.header = ReadSheetHeader(stream);
  RegisterCellKinds();

  WidthTable widths;
  FormatTable formats;
  // The header's count may be wrong, so the bytes left limit the table's size too: with 700 bytes
  // remaining, a count of 1,000,000 sizes it for at most 100 cells.
  CellTable cells(CellTable::ChainsFor(static_cast<int32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(info.header.cellCount), stream.Remaining() / 7))));
  // After a fault the later sections are skipped, so info keeps the first one. The table comes
  // along for its count, taken once the load has stopped: the entries it holds then are the "2" in
  // "after 2 of 3".
  const auto section = [&](SheetSection which, auto load, const HashTable& table) {
    if (info.status != StreamStatus::Ok) return;
    info.dropped[static_cast<int>(which)] = load();
    if (stream.status() != StreamStatus::Ok) {
      info.status = stream.status();
      info.errorInfo = stream.errorInfo();
      info.section = which;
      info.readInSection = table.Count();
    }
  };
  section(
      SheetSection::Widths, [&] { return widths.Load(stream, info.header.widthCount); }, widths);
  section(
      SheetSection::Formats, [&] { return formats.Load(stream, info.header.formatCount); },
      formats);
  section(
      SheetSection::Cells, [&] { return cells.Load(stream, info.header.cellCount); }, cells);
  if (info.status == StreamStatus::Ok) {
    info.trailingBytes = stream.Remaining();
    if (info.trailingBytes == 0) {
      // A stream without a known size: look for one more byte.
      uint8_t extra;
      // Failing here is the normal end of a file. It changes only the stream's status; info.status
      // was settled before and stays Ok. A byte that does arrive gives 1, which means at least
      // one.
      stream.Read(&extra, 1);
      if (stream.status() == StreamStatus::Ok) info.trailingBytes = 1;
    }
  }

  for (WidthEntry* w = widths.FirstWidth(); w != nullptr; w = widths.NextWidth()) {
    info.widths.push_back(*w);
  }
  // The table hands its entries out in its own order; the report lists them by column.
  std::sort(info.widths.begin(), info.widths.end(),
            [](const WidthEntry& a, const WidthEntry& b) { return a.col < b.col; });
  for (FormatRange* r = formats.FirstRange(); r != nullptr; r = formats.NextRange()) {
    info.formats.push_back(*r);
  }
  cells.VisitCells([&](const Cell* cell) {
    ++info.kinds[static_cast<int>(cell->Kind())];
    // Formulas whose result is an error are not counted here, only plain values.
    if (cell->Kind() == CellKind::Value && cell->HasError()) ++info.errorValues;
    // Column and row grow independently, so the corner need not hold a cell: cells at C1 and A5
    // give C5.
    info.extent.col = std::max(info.extent.col, cell->pos.col);
    info.extent.row = std::max(info.extent.row, cell->pos.row);
  });
  return info;
}

std::string DescribeFormat(CellFormat format) {
  static constexpr const char* justifications[] = {"left", "centre", "right", "left (3)"};
  static constexpr const char* dateStyles[] = {"yyyy-mm-dd",          "dd/mm/yyyy", "mm/dd/yyyy",
                                               "dd.mm.yyyy",          "hh:mm:ss",
                                               "yyyy-mm-dd hh:mm",    "hh:mm"};
  // A date format keeps its style where others keep their decimals: 35h gives index 5, "yyyy-mm-dd
  // hh:mm". The lookup relies on isDate() being false for a number past the seven styles, as it is
  // for 3Fh, which is described as 15 decimals.
  if (format.isDate()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", format.byte);
    return std::string(hex) + ": date " + dateStyles[format.decimals()];
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", format.byte);
  std::string text = std::string(hex) + ": " + std::to_string(format.decimals()) + " decimals, " +
                     justifications[format.justify()];
  if (format.dollar()) text += ", $";
  if (format.commas()) text += ", thousands separators";
  return text;
}

std::string FormatSheetInfo(const SheetInfo& info) {
  const SheetHeader& h = info.header;
  std::string out;
  // This is the header's claim, printed as stored; the "Cells span" line comes from the cells
  // read, so the two can differ in a damaged file.
  out += "Last used cell: " + CellName(h.lastUsed) + "\n";
  out += "Entries: " + std::to_string(h.widthCount) + " column widths, " +
         std::to_string(h.formatCount) + " format ranges, " + std::to_string(h.cellCount) +
         " cells\n";
  out += "Cells read: " + std::to_string(info.cellCount()) + " (" + std::to_string(info.kinds[1]) +
         " values, " + std::to_string(info.kinds[2]) + " labels, " + std::to_string(info.kinds[3]) +
         " formulas, " + std::to_string(info.kinds[4]) + " repeats)";
  if (info.errorValues > 0) out += ", " + std::to_string(info.errorValues) + " error values";
  out += "\n";
  if (info.cellCount() > 0) out += "Cells span: A1.." + CellName(info.extent) + "\n";
  out += "Column widths:";
  if (info.widths.empty()) out += " none (every column 10)";
  for (std::size_t i = 0; i < info.widths.size(); ++i) {
    out += (i == 0 ? " " : ", ") + ColumnLetters(info.widths[i].col) + " " +
           std::to_string(info.widths[i].width);
  }
  out += "\n";
  out += "Format ranges:";
  if (info.formats.empty()) out += " none";
  out += "\n";
  for (const FormatRange& r : info.formats) {
    out += "  " + CellName(r.topLeft) + ".." + CellName(r.bottomRight) + " " +
           DescribeFormat(r.format) + "\n";
  }
  if (!info.damaged()) {
    out += "Damage: none\n";
    return out;
  }
  if (info.status != StreamStatus::Ok) {
    out += "Damage: " + Fault(info.status, info.errorInfo) + ", in the " +
           SectionName(info.section) + " after " + std::to_string(info.readInSection) + " of " +
           std::to_string(SectionCount(h, info.section)) + "; the rest was not read\n";
  }
  static constexpr SheetSection sections[] = {SheetSection::Widths, SheetSection::Formats,
                                              SheetSection::Cells};
  // Entries dropped before a fault are reported as well, so these lines may follow the fault line.
  for (const SheetSection s : sections) {
    if (const int32_t n = info.dropped[static_cast<int>(s)]; n > 0) {
      out += "Damage: " + std::to_string(n) + " " + SectionName(s) +
             " a sheet must not hold, dropped\n";
    }
  }
  // Trailing bytes are looked for only when all sections loaded without a fault, so this line
  // never appears together with the fault line.
  if (info.trailingBytes > 0) {
    out += "Damage: bytes after the last counted cell\n";
  }
  return out;
}

}  // namespace quorex
