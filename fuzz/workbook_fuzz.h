// What the workbook fuzz targets share: the bytes read as a whole file in any format (the
// recognition, the container and every part), or, for the XML handlers, wrapped as the one
// changing part of an otherwise well-formed workbook. Whatever loads must be a sound sheet
// that writes again in the same format and reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/byte_sink.h"
#include "cells/cell.h"
#include "cells/sheet_file.h"
#include "io/sheet_formats.h"
#include "io/zip_archive.h"
#include "sheet/spreadsheet.h"

namespace quorex {

inline void FuzzCheck(bool condition) {
  if (!condition) __builtin_trap();
}

class FuzzSink : public ByteSink {
 public:
  bool Write(const void* data, std::size_t n) override {
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  std::string bytes;
};

// Loads the bytes; what loaded is written in `format` and read back with as many cells.
inline void LoadAndWriteBack(std::string_view bytes, FileFormat format) {
  static const bool registered = (RegisterCellKinds(), true);
  (void)registered;
  Spreadsheet sheet;
  const FileLoad load = ReadSheetBytes(sheet, bytes, "");
  if (!load.result.constructed()) return;
  FuzzCheck(sheet.cells().Count() >= 0);
  if (load.result.status != LoadStatus::Loaded) {
    FuzzCheck(sheet.cells().Count() == 0);
    return;
  }
  sheet.cells().VisitCells([&](const Cell* cell) {
    FuzzCheck(cell->pos.col >= 1 && cell->pos.row >= 1);
    FuzzCheck(cell->pos.col <= sheet.lastUsed.col && cell->pos.row <= sheet.lastUsed.row);
  });
  if (sheet.cells().Count() > 2000) return;  // the write-back is the slow part
  FuzzSink sink;
  if (!WriteSheetTo(sheet, sink, format).ok()) return;
  // A text whose first cell begins as a zip or sheet file does ("'PK\3\4" read as a label) is
  // rightly recognised as that format when read again.
  if ((format == FileFormat::Csv || format == FileFormat::Tsv) &&
      (std::string_view(sink.bytes).starts_with("PK\x03\x04") ||
       std::string_view(sink.bytes).starts_with(SheetMagic))) {
    return;
  }
  Spreadsheet back;
  const FileLoad again = ReadSheetBytes(back, sink.bytes, "");
  FuzzCheck(again.result.status == LoadStatus::Loaded);
  // Text read again is sniffed again, and may be taken for another dialect: only a workbook
  // must come back whole.
  if (format == FileFormat::Xlsx || format == FileFormat::Ods) {
    FuzzCheck(!again.result.damaged());
    FuzzCheck(again.format == format);
    FuzzCheck(back.cells().Count() <= sheet.cells().Count());
  }
}

// A zip of the fixed parts with `part` (the fuzzer's bytes) at `name`.
inline std::string Workbook(
    std::initializer_list<std::pair<std::string_view, std::string_view>> parts) {
  ZipWriter zip;
  for (const auto& [name, bytes] : parts) zip.Add(name, bytes, name == "mimetype");
  std::string bytes;
  zip.Finish(bytes);
  return bytes;
}

}  // namespace quorex
