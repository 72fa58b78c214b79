/*
 * Keeps column widths in a keyed table and answers with a default for columns that have no entry.
 * The inherited Add, Delete and Find take no arguments: they work on curKey and curEntry, so each
 * operation sets these first.
 */
#include "cells/width_table.h"

#include "cells/object_stream.h"

namespace quorex {

WidthTable::WidthTable(uint16_t chains, uint8_t defaultWidth)
    : KeyedTable(chains), defaultWidth(defaultWidth) {}

bool WidthTable::SetWidth(uint16_t col, uint8_t width) {
  curKey = col;
  curEntry = WidthEntry{col, width};
  return Add();
}

void WidthTable::RemoveWidth(uint16_t col) {
  curKey = col;
  Delete();
}

uint8_t WidthTable::WidthOf(uint16_t col) const {
  curKey = col;
  const HashNode* node = Find();
  // 0 can mean "no entry" because Load accepts no width below MinWidth (3).
  return node == nullptr ? 0 : EntryOf(node)->width;
}

uint8_t WidthTable::ColumnWidth(uint16_t col) const {
  // Most columns have no entry: skip the lookup when the table is empty.
  const uint8_t width = Count() == 0 ? 0 : WidthOf(col);
  return width == 0 ? defaultWidth : width;
}

int32_t WidthTable::Load(ObjectStream& stream, int32_t count) {
  int32_t dropped = 0;
  for (int32_t i = 0; i < count && stream.status() == StreamStatus::Ok; ++i) {
    const uint16_t col = stream.ReadWord();
    const uint8_t width = stream.ReadByte();
    // Checked after both reads, so values from a failed read are neither stored nor counted as
    // dropped.
    if (stream.status() != StreamStatus::Ok) break;
    if (col == 0 || width < MinWidth || width > MaxWidth) {  // damaged: dropped
      ++dropped;
      continue;
    }
    if (!SetWidth(col, width)) {
      // The error also tells the caller why fewer than `count` entries arrived.
      stream.Error(StreamStatus::NoMemory, 0);
      break;
    }
  }
  return dropped;
}

void WidthTable::Store(ObjectStream& stream) {
  for (const WidthEntry* entry = FirstWidth(); entry != nullptr; entry = NextWidth()) {
    stream.WriteWord(entry->col);
    stream.WriteByte(entry->width);
  }
}

}  // namespace quorex
