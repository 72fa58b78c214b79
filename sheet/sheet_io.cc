// Reading a sheet from its file and writing it to one, without drawing or asking. The bytes are
// cells/sheet_file.h's; every write goes through the never-harm writer, so a save that fails
// leaves the old file as it was.
#include <algorithm>
#include <string>

#include "base/safe_file.h"
#include "base/stop_request.h"
#include "base/utility.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "sheet/spreadsheet.h"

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

std::string_view LoadStatusMessage(LoadStatus status) {
  switch (status) {
    case LoadStatus::CannotOpen:
      return "Cannot open file";
    case LoadStatus::NotSheet:
      return "Not a Quorex v2.0 spreadsheet file";
    case LoadStatus::Loaded:
    case LoadStatus::NoMemory:
      return "";
  }
  return "";
}

std::string_view LoadDamageMessage(LoadDamage damage) {
  switch (damage) {
    case LoadDamage::None:
      return "";
    case LoadDamage::OutOfMemory:
      return "Not enough memory: only part of the file was read";
    case LoadDamage::CutShort:
    case LoadDamage::UnknownKind:
    case LoadDamage::TextTooLong:
    case LoadDamage::BadEntries:
    case LoadDamage::TrailingBytes:
      return "The file is damaged: only part of it was read";
  }
  return "";
}

std::string_view SaveStatusMessage(SaveStatus status) {
  switch (status) {
    case SaveStatus::CannotOpen:
      return FileStatusMessage(FileStatus::CannotOpen);
    case SaveStatus::DiskFull:
      return FileStatusMessage(FileStatus::DiskFull);
    case SaveStatus::Saved:
    case SaveStatus::NoMemory:
      return "";
  }
  return "";
}

LoadResult Spreadsheet::ReadFile(std::string_view name, ShowErrorAndWait showSyntax) {
  return ReadContents(name, showSyntax);
}

LoadResult Spreadsheet::ReadStream(ObjectStream& stream, std::string_view name,
                                   ShowErrorAndWait showSyntax) {
  return ReadContents(stream, name, showSyntax);
}

LoadResult Spreadsheet::ReadContents(std::string_view name, ShowErrorAndWait showSyntax) {
  ObjectStream stream(name);
  return ReadContents(stream, name, showSyntax);
}

LoadResult Spreadsheet::ReadContents(ObjectStream& stream, std::string_view name,
                                     ShowErrorAndWait showSyntax) {
  LoadResult result;
  if (stream.status() != StreamStatus::Ok || !ReadSheetMagic(stream)) {
    // Nothing of the file is used: an empty, unnamed sheet (or none, without memory).
    if (stream.status() == StreamStatus::NoMemory || !Init()) return {LoadStatus::NoMemory};
    if (stream.status() == StreamStatus::OpenError) {
      return {LoadStatus::CannotOpen, LoadDamage::None, stream.errorInfo()};
    }
    return {LoadStatus::NotSheet};
  }
  const SheetHeader header = ReadSheetHeader(stream);
  // A damaged count must not make the table ask for more room than the file can fill.
  const auto hint = static_cast<uint32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(header.cellCount), stream.Remaining() / SmallestCell));
  if (!Init(hint)) return {LoadStatus::NoMemory};
  fileName = std::string(name);
  lastUsed = header.lastUsed;

  const int32_t dropped = ReadSheetSections(stream, header, widths_, formats_, cells_);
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
    changed = false;
    return {};
  }

  // The header's extent may say less than the cells: every cell read must be inside it.
  cells_.VisitCells([&](const Cell* cell) {
    lastUsed.col = std::max(lastUsed.col, cell->pos.col);
    lastUsed.row = std::max(lastUsed.row, cell->pos.row);
  });
  const int32_t count = cells_.Count();
  // The recalculation sets the formulas' spans, for the results they then hold.
  RebuildOverflow(false);
  if (cells_.Count() != count && result.damage == LoadDamage::None) {
    result.damage = LoadDamage::OutOfMemory;  // cells without room for their spans dropped
  }
  Recalc(false, showSyntax);
  changed = false;
  if (result.damaged()) {
    // The sheet holds less than the file: a save must never silently replace the fuller
    // original.
    fileName.clear();
    changed = true;
  }
  return result;
}

SaveResult Spreadsheet::WriteTo(ByteSink& sink) {
  ObjectStream stream(sink);
  if (stream.status() == StreamStatus::NoMemory) return {SaveStatus::NoMemory};
  WriteSheet(stream, lastUsed, widths_, formats_, cells_);
  stream.Done();
  if (stream.status() != StreamStatus::Ok) return {SaveStatus::DiskFull};
  return {};
}

SaveResult Spreadsheet::WriteFile(std::string_view name, WriteMode mode) {
  SafeFile file;
  const FileResult opened = file.Open(name, mode);
  if (!opened.ok()) return {SaveStatus::CannotOpen, opened.error};
  if (const SaveResult written = WriteTo(file); !written.ok()) {
    // The file is abandoned when `file` goes: the old one stays.
    if (written.status == SaveStatus::DiskFull) return {SaveStatus::DiskFull, file.failure().error};
    return written;
  }
  const FileResult committed = file.Commit();
  if (!committed.ok()) {
    return {
        committed.status == FileStatus::CannotOpen ? SaveStatus::CannotOpen : SaveStatus::DiskFull,
        committed.error};
  }
  return {};
}

}  // namespace quorex
