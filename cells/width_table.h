// WidthTable: the widths of the columns whose width is not the sheet's default. Entries are
// plain values owned by the table.
#pragma once

#include <cstdint>

#include "cells/keyed_table.h"

namespace quorex {

class ObjectStream;

struct WidthEntry {
  uint16_t col;
  uint8_t width;
};

// Keyed by column.
struct WidthRules {
  static uint32_t Hash(uint16_t col) { return col; }
  static bool Matches(const WidthEntry& entry, uint16_t col) { return entry.col == col; }
};

class WidthTable final : public KeyedTable<WidthEntry, uint16_t, WidthRules> {
 public:
  // Column widths a sheet allows.
  static constexpr uint8_t MinWidth = 3;
  static constexpr uint8_t MaxWidth = 74;

  // A table of `chains` chains whose columns without an entry are defaultWidth wide; not
  // Valid when the chains cannot be allocated.
  explicit WidthTable(uint16_t chains = 10, uint8_t defaultWidth = 10);
  WidthTable(WidthTable&&) noexcept = default;
  WidthTable& operator=(WidthTable&&) noexcept = default;

  // Adds an entry (no search for an existing one: callers RemoveWidth first); false when
  // memory runs out.
  bool SetWidth(uint16_t col, uint8_t width);
  // Removes the column's first entry, if any.
  void RemoveWidth(uint16_t col);
  // The column's stored width, or 0 when it has no entry.
  uint8_t WidthOf(uint16_t col) const;
  uint8_t DefaultWidth() const { return defaultWidth; }
  // The width of a column as the sheet shows it: WidthOf, or the default when that is 0.
  uint8_t ColumnWidth(uint16_t col) const;
  // Iteration over the entries, which the column operations may change in place.
  WidthEntry* FirstWidth() { return FirstEntry(); }
  WidthEntry* NextWidth() { return NextEntry(); }

  // Reads `count` entries (column, width) and stores them. Stops at the first stream error;
  // an entry that cannot be stored sets stream error 203. An entry for column 0 or with a
  // width outside MinWidth to MaxWidth is dropped. Returns the number of entries dropped.
  int32_t Load(ObjectStream& stream, int32_t count);
  // Writes column and width of every entry, in iteration order.
  void Store(ObjectStream& stream);

 private:
  uint8_t defaultWidth;
};

}  // namespace quorex
