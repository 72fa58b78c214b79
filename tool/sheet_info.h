// What a sheet file holds, read with the cell model's reader alone (no sheet is built and
// nothing is computed): the header, the cells by kind, the column widths and format ranges,
// and where the reader stopped when the file is damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cells/cell_format.h"
#include "cells/cell_pos.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "cells/width_table.h"

namespace quorex {

// The part of the file a reader was in.
enum class SheetSection : uint8_t { Widths, Formats, Cells, AfterCells };

struct SheetInfo {
  bool isSheet = false;  // the file starts with the sheet magic
  SheetHeader header;
  std::vector<WidthEntry> widths;    // as stored in the sheet after reading
  std::vector<FormatRange> formats;  // as stored in the sheet after reading
  // Cells read, by kind (indexed by CellKind), and how many of the values are error values.
  uint32_t kinds[5] = {};
  uint32_t errorValues = 0;
  CellPos extent{1, 1};  // the largest column and row of the cells read
  // Damage: the first stream fault, where it happened and how far that section had come.
  StreamStatus status = StreamStatus::Ok;
  uint16_t errorInfo = 0;
  SheetSection section = SheetSection::AfterCells;
  int32_t readInSection = 0;
  int32_t dropped[3] = {};  // entries dropped by section (widths, formats, cells)
  std::size_t trailingBytes = 0;

  bool damaged() const;
  uint32_t cellCount() const;
};

// Reads the whole stream (opened on a file or on memory). A stream that failed to open, or
// does not hold the magic, gives isSheet false.
SheetInfo ReadSheetInfo(ObjectStream& stream);

// The report `quorex-tool info` prints for a sheet file: lines of "Label: text", ending with
// the damage line ("Damage: none" for a sound file).
std::string FormatSheetInfo(const SheetInfo& info);

// A format byte in words: "62h: 2 decimals, right, $".
std::string DescribeFormat(CellFormat format);

}  // namespace quorex
