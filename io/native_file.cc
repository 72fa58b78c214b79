// The native sheet file: reading its bytes (cells/sheet_file.h) into the sheet model and
// writing the model's; every write goes through the never-harm writer, so a save that fails
// leaves the old file as it was.
#include "io/native_file.h"

#include <algorithm>
#include <string>

#include "base/safe_file.h"
#include "base/stop_request.h"
#include "cells/cell.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"

namespace quorex {
namespace {

// The smallest stored cell takes 7 bytes: a file cannot hold more cells than its rest / 7.
constexpr std::size_t SmallestCell = 7;

// The damage a stream's status after the sections tells.
LoadDamage DamageOf(StreamStatus status) {
  switch (status) {
    case StreamStatus::Ok:
      return LoadDamage::None;
    case StreamStatus::GetError:
      return LoadDamage::UnknownKind;
    case StreamStatus::TooLong:
      return LoadDamage::TextTooLong;
    case StreamStatus::NoMemory:
      return LoadDamage::OutOfMemory;
    case StreamStatus::SystemError:
    case StreamStatus::OpenError:
    case StreamStatus::ReadError:
    case StreamStatus::WriteError:
    case StreamStatus::PutError:
      return LoadDamage::CutShort;
  }
  return LoadDamage::CutShort;
}

}  // namespace

LoadResult ReadNativeFile(Spreadsheet& sheet, std::string_view name, ShowErrorAndWait showSyntax) {
  ObjectStream stream(name);
  return ReadNativeStream(sheet, stream, name, showSyntax);
}

LoadResult ReadNativeStream(Spreadsheet& sheet, ObjectStream& stream, std::string_view name,
                            ShowErrorAndWait showSyntax) {
  LoadResult result;
  if (stream.status() != StreamStatus::Ok || !ReadSheetMagic(stream)) {
    // Nothing of the file is used: an empty, unnamed sheet (or none, without memory).
    if (stream.status() == StreamStatus::NoMemory || !sheet.Init()) return {LoadStatus::NoMemory};
    if (stream.status() == StreamStatus::OpenError) {
      return {LoadStatus::CannotOpen, LoadDamage::None, stream.errorInfo()};
    }
    return {LoadStatus::NotSheet};
  }
  const SheetHeader header = ReadSheetHeader(stream);
  // A damaged count must not make the table ask for more room than the file can fill.
  const auto hint = static_cast<uint32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(header.cellCount), stream.Remaining() / SmallestCell));
  if (!sheet.Init(hint)) return {LoadStatus::NoMemory};
  sheet.fileName = std::string(name);
  sheet.lastUsed = header.lastUsed;

  const Spreadsheet::FileTables tables = sheet.TablesForFile();
  const int32_t dropped =
      ReadSheetSections(stream, header, tables.widths, tables.formats, tables.cells);
  result.damage = DamageOf(stream.status());
  if (result.damage == LoadDamage::None && dropped > 0) result.damage = LoadDamage::BadEntries;
  if (result.damage == LoadDamage::None) {
    uint8_t extra;
    stream.Read(&extra, 1);
    if (stream.status() == StreamStatus::Ok) result.damage = LoadDamage::TrailingBytes;
  }
  stream.Done();
  if (StopRequested()) {
    // Stopped from outside (the terminal gone): the file is as it was, and the half-read
    // sheet holds nothing of the user's, so it has no changes to rescue (nor a damage to
    // tell: nothing reads it again).
    sheet.changed = false;
    tables.cells.ForgetPlacement();
    return {};
  }

  // The header's extent may say less than the cells: every cell read must be inside it.
  tables.cells.VisitCellsAsPlaced([&](const Cell* cell) {
    sheet.lastUsed.col = std::max(sheet.lastUsed.col, cell->pos.col);
    sheet.lastUsed.row = std::max(sheet.lastUsed.row, cell->pos.row);
    return true;
  });
  const int32_t count = sheet.cells().Count();
  // The recalculation sets the formulas' spans, for the results they then hold.
  sheet.RebuildOverflow(false);
  if (sheet.cells().Count() != count && result.damage == LoadDamage::None) {
    result.damage = LoadDamage::OutOfMemory;  // cells without room for their spans dropped
  }
  sheet.Recalc(false, showSyntax);
  // The list of the cells in the order the reader placed them served the walks above. A
  // sheet that is never shown (the tool's CSV output) keeps it: its writer walks the cells
  // once more in that order, and the sheet lives no longer than that.
  if (sheet.keepsSpans) tables.cells.ForgetPlacement();
  sheet.changed = false;
  if (result.damaged()) {
    // The sheet holds less than the file: a save must never silently replace the fuller
    // original.
    sheet.fileName.clear();
    sheet.changed = true;
  }
  return result;
}

SaveResult WriteNativeTo(Spreadsheet& sheet, ByteSink& sink) {
  ObjectStream stream(sink);
  if (stream.status() == StreamStatus::NoMemory) return {SaveStatus::NoMemory};
  const Spreadsheet::FileTables tables = sheet.TablesForFile();
  WriteSheet(stream, sheet.lastUsed, tables.widths, tables.formats, tables.cells);
  stream.Done();
  if (stream.status() != StreamStatus::Ok) return {SaveStatus::DiskFull};
  return {};
}

SaveResult WriteNativeFile(Spreadsheet& sheet, std::string_view name, WriteMode mode) {
  return WriteThroughSafeFile(name, mode,
                              [&](ByteSink& sink) { return WriteNativeTo(sheet, sink); });
}

}  // namespace quorex
