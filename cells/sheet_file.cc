#include "cells/sheet_file.h"

#include <algorithm>
#include <cstring>

#include "cells/object_stream.h"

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
  return stream.status() == StreamOk && std::memcmp(magic, SheetMagic.data(), sizeof magic) == 0;
}

SheetHeader ReadSheetHeader(ObjectStream& stream) {
  SheetHeader header;
  header.lastUsed.col = std::max<uint16_t>(1, stream.ReadWord());
  header.lastUsed.row = std::max<uint16_t>(1, stream.ReadWord());
  header.widthCount = stream.ReadWord();
  header.formatCount = std::max(0, stream.ReadLong());
  header.cellCount = std::max(0, stream.ReadLong());
  return header;
}

}  // namespace quorex
