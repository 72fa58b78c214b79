/*
 * Writes and reads a sheet as one run of bytes: identifying bytes, header fields, then widths,
 * formats and cells. Nothing marks where a section ends, so the counts in the header are what
 * divides them, and reading must follow the order of writing. A reader calls ReadSheetMagic, then
 * ReadSheetHeader, then ReadSheetSections on the same stream.
 */
#include "cells/sheet_file.h"

#include <algorithm>
#include <cstring>

#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/width_table.h"

namespace quorex {

void WriteSheetHeader(ObjectStream& stream, const SheetHeader& header) {
  stream.Write(SheetMagic.data(), SheetMagic.size());
  stream.WriteWord(header.lastUsed.col);
  stream.WriteWord(header.lastUsed.row);
  stream.WriteWord(header.widthCount);
  stream.WriteLong(header.formatCount);
  stream.WriteLong(header.cellCount);
}

bool ReadSheetMagic(ObjectStream& stream) {
  char magic[SheetMagic.size()];
  stream.Read(magic, sizeof magic);
  // The bytes are compared only after a complete read, as magic has no initial value.
  return stream.status() == StreamStatus::Ok &&
         std::memcmp(magic, SheetMagic.data(), sizeof magic) == 0;
}

SheetHeader ReadSheetHeader(ObjectStream& stream) {
  SheetHeader header;
  // One read to a statement keeps the fields in file order; the order of reads within one
  // expression could vary.
  header.lastUsed.col = std::max<uint16_t>(1, stream.ReadWord());
  header.lastUsed.row = std::max<uint16_t>(1, stream.ReadWord());
  header.widthCount = stream.ReadWord();
  header.formatCount = std::max(0, stream.ReadLong());
  header.cellCount = std::max(0, stream.ReadLong());
  return header;
}

void WriteSheet(ObjectStream& stream, CellPos lastUsed, WidthTable& widths, FormatTable& formats,
                CellTable& cells) {
  SheetHeader header;
  header.lastUsed = lastUsed;
  header.widthCount = static_cast<uint16_t>(widths.Count());
  header.formatCount = formats.Count();
  header.cellCount = cells.Count();
  WriteSheetHeader(stream, header);
  widths.Store(stream);
  formats.Store(stream);
  cells.Store(stream);
}

int32_t ReadSheetSections(ObjectStream& stream, const SheetHeader& header, WidthTable& widths,
                          FormatTable& formats, CellTable& cells) {
  int32_t dropped = widths.Load(stream, header.widthCount);
  dropped += formats.Load(stream, header.formatCount);
  dropped += cells.Load(stream, header.cellCount);
  return dropped;
}

}  // namespace quorex
