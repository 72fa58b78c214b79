// CellTable: a sheet's cells, filed by position. The table owns every cell stored in it and
// destroys them with itself.
//
// Each cell carries its own chain link, so storing a cell allocates nothing (the cell and
// its node are one block). The table mixes column and row into its hash and doubles its
// chains as it fills, so a lookup walks a chain of one or two cells at any sheet size.
// Each chain is kept in the order of the positions' hashes, which differ for every position,
// so the table iterates (and a sheet file lists its cells) in one order fixed by the set of
// positions alone: however the cells came in, went out and came back (an undo), and however
// often the chains doubled.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/keyed_table.h"

namespace quorex {

class ObjectStream;

// Keyed by position: a 32-bit mix of column and row (the finaliser of a well-known integer
// hash), so that rows, columns and diagonals spread over all chains.
struct CellRules {
  static uint32_t Hash(CellPos pos) {
    uint32_t x = uint32_t{pos.col} << 16 | pos.row;
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
  }
  static bool Matches(const Cell& cell, CellPos pos) { return cell.pos == pos; }
};

class CellTable final : public KeyedTable<Cell, CellPos, CellRules, NodeLayout::EntryIsNode> {
 public:
  // A table starting with `chains` chains; not Valid when they cannot be allocated.
  explicit CellTable(uint16_t chains = 100);
  // Destroys every stored cell, then the table.
  ~CellTable() override;
  CellTable(CellTable&& other) noexcept = default;
  // Destroys this table's cells and takes the other's; Removals then exceeds both tables'
  // counts.
  CellTable& operator=(CellTable&& other) noexcept;

  // The starting chain count for an expected number of cells: one chain for ten cells,
  // from 100 to 1000.
  static uint16_t ChainsFor(int32_t expectedCells);

  // Files the cell under its position and takes it (cell is then null). There is no check
  // for an existing cell there: callers remove the old one first. False, with the cell left
  // to the caller, for a null cell, sharedEmptyCell, or a cell already filed in a table.
  bool AddCell(Owned<Cell>& cell);
  // Takes the cell at pos out of the table and hands it over; null when there is none.
  Owned<Cell> RemoveCell(CellPos pos);
  // The cell at pos, or sharedEmptyCell; never null. Inline, comparing positions itself: the
  // formulas of a recalculation look up every reference through it.
  // Right after a load, while the placement stands, the position-ordered list of the cells
  // answers instead: a formula's references mostly name cells near its own, which lie near it
  // in that list and in memory, where the chains would be a wait for memory each.
  Cell* CellAt(CellPos pos) const {
    if (rowIndex != nullptr && PlacementStands()) return PlacedCellAt(pos);
    for (HashNode* node = ChainFor(MixPos(pos)); node != nullptr; node = node->next) {
      if (AsCell(node)->pos == pos) return AsCell(node);
    }
    return sharedEmptyCell;
  }
  // Asks memory for what CellAt(pos) will read, ahead of the lookup: the chain's first cell
  // (reading the chain head, which may wait for memory itself). Changes nothing.
  void PrefetchCell(CellPos pos) const {
    if (rowIndex != nullptr && PlacementStands()) return;  // CellAt looks near, not in chains
    const HashNode* node = ChainFor(MixPos(pos));
    if (node != nullptr) __builtin_prefetch(node);
  }
  // Visits every stored cell (visit(const Cell*)) without touching the iteration cursor of
  // FirstCell/NextCell; visit must not add or remove cells.
  template <class Visit>
  void VisitCells(Visit visit) const {
    VisitNodes([&](const HashNode* node) { visit(AsCell(node)); });
  }
  // Visits every stored cell as visit(Cell*), which answers false to stop the walk (then this
  // answers false): in the order of the positions (rows outer, columns inner) while the table
  // holds just what a Load placed, so that the walk goes through memory in the order the cells
  // lie; else in iteration order. visit must not add or remove cells.
  template <class Visit>
  bool VisitCellsAsPlaced(Visit visit) {
    if (PlacementStands()) {
      for (int32_t i = 0; i < placedCount; ++i) {
        if (!visit(placed[i])) return false;
      }
      return true;
    }
    for (Cell* cell = FirstCell(); cell != nullptr; cell = NextCell()) {
      if (!visit(cell)) return false;
    }
    return true;
  }
  // VisitCellsAsPlaced's walk in the order of the positions, read only: false, with nothing
  // visited, when the placement no longer stands.
  template <class Visit>
  bool VisitPlacedCells(Visit visit) const {
    if (!PlacementStands()) return false;
    for (int32_t i = 0; i < placedCount; ++i) visit(static_cast<const Cell*>(placed[i]));
    return true;
  }
  // True while VisitCellsAsPlaced goes in the order of the positions.
  bool PlacementStands() const {
    return placement != nullptr && placedChanges == Changes() && placedRemovals == removals;
  }
  // Gives back the list of the loaded cells in their order (VisitCellsAsPlaced then goes in
  // iteration order): it serves the work right after a load.
  void ForgetPlacement();
  // Grows by one each time a cell may have left the table (RemoveCell, Clear, and a table
  // moved in): while it stays the same, a cell found in the table earlier is still there,
  // at the same position unless its position was changed in place.
  uint64_t Removals() const { return removals; }
  // Iteration over all stored cells; null at the end. Removing the current cell ends it.
  Cell* FirstCell();
  Cell* NextCell();
  // Destroys every cell.
  void Clear();
  // Moves every cell for which where(pos) gives a position into `target` at that position,
  // changing the cell's pos in place; a cell for which it gives (0, 0) stays here. The
  // positions given must differ from each other and be free in the target. Asks for no
  // memory but the target's growth of its chains, which may be refused without harm, so it
  // cannot fail: moving the cells back with the opposite positions restores both tables'
  // contents and, the chains being kept in hash order, their iteration order. Removals grows
  // in both tables.
  template <class Where>
  void MoveCellsTo(CellTable& target, Where where) {
    ++removals;
    ++target.removals;
    MoveNodesTo(
        target,
        [&](HashNode* node, uint32_t& hash) {
          Cell* const cell = AsCell(node);
          const CellPos to = where(cell->pos);
          if (to.col == 0) return false;
          cell->pos = to;
          hash = MixPos(to);
          return true;
        },
        /*inHashOrder=*/true);
    // Both tables' chains, once for a move that walked them all.
    assert(ChainsInHashOrder() && target.ChainsInHashOrder());
  }

  // Reads `count` cell objects and files them (making room for as many as the stream can
  // still hold, never for more). Stops at the first stream error (a cell whose
  // bytes did not read whole is not kept); a cell that cannot be filed sets stream error
  // 203; a null object (type id 0) sets -5. A cell at column 0 or row 0, or at a position
  // that already holds a cell (or a second time in the stream: the first one counts), is
  // dropped and the load goes on. Returns the number of cells dropped so.
  //
  // Into an empty table the cells are made in the order of their positions, whatever order
  // the stream lists them in, so that they lie in memory as a recalculation and a block walk
  // go (the stream's bytes are looked over first, ReadAhead); VisitCellsAsPlaced then follows
  // that order. The iteration order, and so a save's, is the hash order as ever. Without the
  // memory for that, or past the first object that does not read whole, the cells are made in
  // the stream's order. When memory runs out while they are made, the cells made before stay
  // (not necessarily the first ones of the stream).
  //
  // Below MinPlacedCells the cells fit the processor's caches whatever their order, and are
  // made in the stream's order; the second form chooses for itself.
  static constexpr int32_t MinPlacedCells = 256;
  enum class Placement : uint8_t { ByPosition, AsListed };
  int32_t Load(ObjectStream& stream, int32_t count) {
    return Load(stream, count,
                count >= MinPlacedCells ? Placement::ByPosition : Placement::AsListed);
  }
  int32_t Load(ObjectStream& stream, int32_t count, Placement placement);
  // Writes every cell, in iteration order.
  void Store(ObjectStream& stream);

 protected:
  uint32_t NodeHashKey(const HashNode* node) const override;
  HashNode* NewNode() override;
  void FreeNode(HashNode* node) override;
  void CopyData(const HashNode* node, void* out) const override;

 private:
  static uint32_t MixPos(CellPos pos) { return CellRules::Hash(pos); }
  static Cell* AsCell(HashNode* node) { return static_cast<Cell*>(node); }
  static const Cell* AsCell(const HashNode* node) { return static_cast<const Cell*>(node); }

  // The first part of Load: the stored objects that follow whole in the stream, looked over
  // and made in the order of their positions. Returns how many objects of the stream it used
  // (0: none, the caller reads them one by one); adds the cells it dropped to `dropped`.
  int32_t LoadInPlace(ObjectStream& stream, int32_t count, int32_t& dropped);

  // CellAt through the placement: the row's stretch of the position-ordered list, searched by
  // key.
  Cell* PlacedCellAt(CellPos pos) const {
    if (pos.row > placedLastRow) return sharedEmptyCell;
    const uint32_t key = uint32_t{pos.row} << 16 | pos.col;
    const uint32_t* const end = placedKeys + rowStarts[pos.row + 1];
    const uint32_t* at = placedKeys + rowStarts[pos.row];
    // Most rows hold a few cells: looked through in turn, a long one halved first.
    while (end - at > 8) {
      const uint32_t* const mid = at + (end - at) / 2;
      if (*mid < key) {
        at = mid + 1;
      } else if (*mid > key) {
        return PlacedCellIn(at, mid, key);
      } else {
        return placed[mid - placedKeys];
      }
    }
    return PlacedCellIn(at, end, key);
  }
  Cell* PlacedCellIn(const uint32_t* at, const uint32_t* end, uint32_t key) const {
    for (; at < end; ++at) {
      if (*at >= key) return *at == key ? placed[at - placedKeys] : sharedEmptyCell;
    }
    return sharedEmptyCell;
  }

  struct ReleaseBlock {
    void operator()(void* block) const noexcept { Release(block); }
  };

  uint64_t removals = 0;
  // The cells the last Load placed, in the order of their positions, in a block of the quiet
  // allocation path; trusted while Changes() and Removals() are as they were then.
  std::unique_ptr<void, ReleaseBlock> placement;
  Cell** placed = nullptr;
  int32_t placedCount = 0;
  // The placed cells' row-major position keys, in the same block; and where each row's cells
  // begin in the list (rowStarts[r] to rowStarts[r + 1] for rows 1 to placedLastRow), in a
  // block of its own that may be missing.
  const uint32_t* placedKeys = nullptr;
  std::unique_ptr<void, ReleaseBlock> rowIndex;
  const uint32_t* rowStarts = nullptr;
  uint16_t placedLastRow = 0;
  uint64_t placedChanges = 0;
  uint64_t placedRemovals = 0;
};

}  // namespace quorex
