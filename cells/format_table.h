// FormatTable: the format ranges of a sheet, each a block with a CellFormat. The ranges
// never share a cell: every way of adding a range first clears its block from the older
// ones. A sheet holds few ranges; they form a single list searched from the front.
#pragma once

#include <cstdint>
#include <optional>

#include "cells/cell_format.h"
#include "cells/cell_pos.h"
#include "cells/keyed_table.h"

namespace quorex {

class ObjectStream;

struct FormatRange {
  CellPos topLeft;
  CellPos bottomRight;
  CellFormat format;
};

// Keyed by a position: the range that contains it. One chain.
struct FormatRules {
  static uint32_t Hash(CellPos) { return 1; }
  static bool Matches(const FormatRange& range, CellPos pos) {
    return Block(range.topLeft, range.bottomRight).Contains(pos);
  }
};

class FormatTable final : public KeyedTable<FormatRange, CellPos, FormatRules> {
 public:
  // Not Valid when the chain cannot be allocated.
  FormatTable();
  FormatTable(FormatTable&&) noexcept = default;
  FormatTable& operator=(FormatTable&&) noexcept = default;

  // Gives the block (normalised corners) the format: clears it from the older ranges, then
  // appends the range. False when memory runs out (the block may then be left cleared).
  bool SetFormat(CellPos topLeft, CellPos bottomRight, CellFormat format);
  // Removes the block from every range, keeping the parts of those ranges outside it (above,
  // below, left, right, in that order). False when memory runs out part-way.
  bool ClearFormats(CellPos topLeft, CellPos bottomRight);
  // Appends every range of `source` in its list order to this (empty) table: a copy that
  // stores and iterates exactly as the source does. False when memory runs out part-way.
  bool CopyFrom(const FormatTable& source);
  // The format of the range containing pos, or nothing when no range does.
  std::optional<CellFormat> FormatAt(CellPos pos) const;
  // Iteration over the ranges in list order, which the column and row operations may change
  // in place.
  FormatRange* FirstRange() { return FirstEntry(); }
  FormatRange* NextRange() { return NextEntry(); }

  // Reads `count` ranges and stores each with SetFormat. Stops at the first stream error; a
  // range that cannot be stored sets stream error 203. A range with a corner at column or
  // row 0, or with reversed corners, is dropped. Returns the number of ranges dropped.
  int32_t Load(ObjectStream& stream, int32_t count);
  // Writes every range in list order.
  void Store(ObjectStream& stream);

 private:
  // Appends the range (no clearing first); false when memory runs out.
  bool AddRange(const FormatRange& range);
};

}  // namespace quorex
