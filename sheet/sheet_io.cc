// The messages of the outcomes of reading and writing a sheet file (the reader and writer of
// the native file are io/native_file.h). The bytes are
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

}  // namespace quorex
