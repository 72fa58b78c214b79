// OverflowTable: for every cell whose display runs into the empty columns to its right, the
// span of columns it is drawn into (its own column through the last one). The owners are not
// owned: the sheet removes a cell's span before it destroys the cell, and keeps the
// invariant that a span never covers another cell's position (so at most one span covers a
// position). Hashed by row, since the grid asks for the spans of the row it draws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cells/cell_pos.h"
#include "cells/keyed_table.h"

namespace quorex {

class Cell;

struct OverflowSpan {
  Cell* owner;
  uint16_t lastCol;
};

// Keyed by a position: the span that covers it. Hashed by row.
struct OverflowRules {
  static uint32_t Hash(CellPos pos) { return pos.row; }
  static bool Matches(const OverflowSpan& span, CellPos pos);
};

class OverflowTable final : public KeyedTable<OverflowSpan, CellPos, OverflowRules> {
 public:
  // Not Valid when the chains cannot be allocated.
  explicit OverflowTable(uint16_t chains = 10);
  // Gives back the room set aside too.
  ~OverflowTable() override;
  // The room set aside goes with the spans (an assignment exchanges both).
  OverflowTable(OverflowTable&& other) noexcept;
  OverflowTable& operator=(OverflowTable&& other) noexcept;

  // The owner of the span covering pos, or sharedEmptyCell.
  Cell* OverflowOwner(CellPos pos) const;
  // The last column of the span covering pos, or 0 when none does.
  uint16_t LastColumnAt(CellPos pos) const;
  // Removes the span covering pos, if any.
  void RemoveOverflow(CellPos pos);
  // Makes the cell's span run n columns past its own (n = 0 removes it), replacing the span
  // that covers the cell's position. False when memory runs out.
  bool SetOverflow(Cell* cell, uint16_t n);
  // Records a new cell's span of n columns (n = 0 records nothing), first cutting back a
  // span of another cell that covers the new cell's position so that it ends just before
  // it. False when memory runs out.
  bool AddOverflow(Cell* cell, uint16_t n);
  // Removes every span.
  void Clear() { RemoveAll(); }
  // Visits every span (visit(const OverflowSpan&)); visit must not change the table.
  template <class Visit>
  void VisitSpans(Visit visit) const {
    VisitNodes([&](const HashNode* node) { visit(*EntryOf(node)); });
  }
  // Records the span of `owner` through lastCol, filed for the position `at`, which the owner
  // is about to take (a span moving with its cell); no span may cover `at` yet. False when
  // memory runs out.
  bool AddSpanAt(Cell* owner, CellPos at, uint16_t lastCol);

  // Sets room aside for `spans` more spans, so that as many of the stores above that follow
  // ask for no memory (for a change that must not fail part-way, as an undo). False, with
  // nothing more set aside, when memory ran out. Room set aside earlier and not used yet
  // counts. ReleaseSpareRoom gives back what was not used.
  bool ReserveSpans(std::size_t spans);
  void ReleaseSpareRoom();
  // Spans the room set aside still holds.
  std::size_t SpareRoom() const { return spareCount_; }

 private:
  // A new span's node: from the room set aside while it lasts.
  HashNode* NewNode() override;
  // Files the span for `at` (a span for the cell's own position, or one moving with it).
  bool Store(CellPos at, Cell* owner, uint16_t lastCol, bool replace);

  HashNode* spare_ = nullptr;  // nodes set aside, linked through `next`
  std::size_t spareCount_ = 0;
};

}  // namespace quorex
