// The sheet file's header: the 24 identifying bytes ("Quorex V2.0 Spreadsheet" and 1Ah),
// the last used column and row, and the entry counts of the three stored sections (widths,
// format ranges, cells). The sections follow with no padding, written and read by the
// tables (WidthTable, FormatTable, CellTable Store and Load).
#pragma once

#include <cstdint>
#include <string_view>

#include "cells/cell_pos.h"

namespace quorex {

class CellTable;
class FormatTable;
class ObjectStream;
class WidthTable;

// The 24 identifying bytes at the start of every sheet file.
inline constexpr std::string_view SheetMagic{"Quorex V2.0 Spreadsheet\x1a", 24};
// Bytes of the whole header.
inline constexpr int SheetHeaderSize = 38;

struct SheetHeader {
  CellPos lastUsed{1, 1};
  uint16_t widthCount = 0;
  int32_t formatCount = 0;
  int32_t cellCount = 0;
};

// Writes the identifying bytes and the header.
void WriteSheetHeader(ObjectStream& stream, const SheetHeader& header);

// Reads the 24 identifying bytes: false when they cannot be read or differ (the stream holds
// no sheet and nothing more should be read from it).
bool ReadSheetMagic(ObjectStream& stream);
// Reads the rest of the header, after the identifying bytes. A file that ends inside it
// reads zeros for the missing fields. Counts below 0 read as 0, and a last used column or
// row of 0 as 1.
SheetHeader ReadSheetHeader(ObjectStream& stream);

// Writes a whole sheet: the header (with the tables' counts) and the three sections. The
// stream's status tells whether everything was written.
void WriteSheet(ObjectStream& stream, CellPos lastUsed, WidthTable& widths, FormatTable& formats,
                CellTable& cells);
// Reads the three sections after the header into the (empty) tables, each with its count
// from the header; the tables stop at the first stream error, keeping what was read. Returns
// the number of entries dropped because the sheet must not hold them (see the tables' Load).
int32_t ReadSheetSections(ObjectStream& stream, const SheetHeader& header, WidthTable& widths,
                          FormatTable& formats, CellTable& cells);

}  // namespace quorex
