// Invariants: every cell on the chains has `filed` set and is owned by this table; a cell's
// chain link is its HashNode base. The hash mixes column and row so that rows, columns and
// diagonals spread over all chains; the base doubles the chains as the table fills. Debug
// builds assert, after each operation, the order of the chains it touched.
#include "cells/cell_table.h"

#include <algorithm>
#include <cassert>

#include "cells/object_stream.h"

namespace quorex {
CellTable::CellTable(uint16_t chains) : KeyedTable(chains, Growth::Doubling) {}

CellTable::~CellTable() { Clear(); }

CellTable& CellTable::operator=(CellTable&& other) noexcept {
  if (this != &other) {
    Clear();
    HashTable::operator=(std::move(other));
    curEntry = nullptr;
    removals = std::max(removals, other.removals) + 1;
    ++other.removals;
  }
  return *this;
}

uint16_t CellTable::ChainsFor(int32_t expectedCells) {
  return static_cast<uint16_t>(std::clamp<int32_t>(expectedCells / 10, 100, 1000));
}

bool CellTable::AddCell(Owned<Cell>& cell) {
  if (cell == nullptr || cell.get() == sharedEmptyCell || cell->filed) return false;
  curEntry = cell.get();
  curKey = cell->pos;
  if (!AddInHashOrder()) return false;
  assert(ChainInHashOrder(MixPos(curKey)));
  cell.release();
  return true;
}

Owned<Cell> CellTable::RemoveCell(CellPos pos) {
  ++removals;
  curKey = pos;
  Cell* removed = nullptr;
  Delete(&removed);
  assert(ChainInHashOrder(MixPos(pos)));
  return Owned<Cell>(removed);
}

Cell* CellTable::FirstCell() {
  HashNode* node = First();
  return node == nullptr ? nullptr : AsCell(node);
}

Cell* CellTable::NextCell() {
  HashNode* node = Next();
  return node == nullptr ? nullptr : AsCell(node);
}

void CellTable::Clear() {
  ++removals;
  RemoveAll();
}

int32_t CellTable::Load(ObjectStream& stream, int32_t count) {
  // The smallest stored cell takes 7 bytes (type id, position, fill character).
  constexpr std::size_t SmallestCell = 7;
  const std::size_t room = stream.Remaining() / SmallestCell;
  Reserve(static_cast<int32_t>(std::min<std::size_t>(count < 0 ? 0 : count, room)));
  int32_t dropped = 0;
  for (int32_t i = 0; i < count && stream.status() == StreamStatus::Ok; ++i) {
    Owned<Cell> cell = stream.GetObject();
    if (stream.status() != StreamStatus::Ok) return dropped;  // its bytes did not all read
    if (cell == nullptr) {
      stream.Error(StreamStatus::GetError, 0);  // a null object among the cells
      return dropped;
    }
    if (cell->pos.col == 0 || cell->pos.row == 0) {  // names no cell: dropped
      ++dropped;
      continue;
    }
    curEntry = cell.get();
    curKey = cell->pos;
    switch (AddUniqueInHashOrder()) {
      case AddResult::Added:
        assert(ChainInHashOrder(MixPos(curKey)));
        cell.release();
        break;
      case AddResult::Present:  // a second cell for one position: dropped
        ++dropped;
        break;
      case AddResult::NoMemory:
        stream.Error(StreamStatus::NoMemory, 0);
        return dropped;
    }
  }
  return dropped;
}

void CellTable::Store(ObjectStream& stream) {
  // The cells lie scattered in memory: a batch is gathered (and asked for) ahead of writing.
  constexpr int Batch = 16;
  Cell* batch[Batch];
  Cell* cell = FirstCell();
  while (cell != nullptr) {
    int n = 0;
    for (; n < Batch && cell != nullptr; ++n, cell = NextCell()) {
      batch[n] = cell;
      __builtin_prefetch(cell);
    }
    for (int i = 0; i < n; ++i) batch[i]->PrefetchData();
    for (int i = 0; i < n; ++i) stream.PutObject(batch[i]);
  }
}

uint32_t CellTable::NodeHashKey(const HashNode* node) const { return MixPos(AsCell(node)->pos); }

HashNode* CellTable::NewNode() {
  curEntry->filed = true;
  return curEntry;
}

void CellTable::FreeNode(HashNode* node) {
  // A node leaves the table either to be handed back (RemoveCell, which clears the flag
  // through CopyData) or to be destroyed with the table.
  Cell* cell = AsCell(node);
  if (cell->filed) {
    cell->filed = false;
    quorex::Delete(cell);
  }
}

void CellTable::CopyData(const HashNode* node, void* out) const {
  Cell* cell = const_cast<Cell*>(AsCell(node));
  cell->filed = false;
  *static_cast<Cell**>(out) = cell;
}

}  // namespace quorex
