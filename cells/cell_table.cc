// Invariants: every cell on the chains has `filed` set and is owned by this table; a cell's
// chain link is its HashNode base. The hash mixes column and row so that rows, columns and
// diagonals spread over all chains; the base doubles the chains as the table fills. Debug
// builds assert, after each operation, the order of the chains it touched.
#include "cells/cell_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/radix_sort.h"
#include "cells/object_stream.h"

namespace quorex {
CellTable::CellTable(uint16_t chains) : KeyedTable(chains, Growth::Doubling) {}

CellTable::~CellTable() { Clear(); }

CellTable& CellTable::operator=(CellTable&& other) noexcept {
  if (this != &other) {
    Clear();
    HashTable::operator=(std::move(other));
    other.ForgetPlacement();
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
  ForgetPlacement();
  ++removals;
  RemoveAll();
}

namespace {

// The smallest stored cell takes 7 bytes (type id, position, fill character).
constexpr std::size_t SmallestCell = 7;

// A stored object looked over by LoadInPlace: the row-major key of its position and where
// its bytes begin.
struct PlacedObject {
  uint32_t key;
  uint32_t offset;
};

}  // namespace

void CellTable::ForgetPlacement() {
  placement.reset();
  placed = nullptr;
  placedCount = 0;
  placedKeys = nullptr;
  rowIndex.reset();
  rowStarts = nullptr;
  placedLastRow = 0;
}

int32_t CellTable::LoadInPlace(ObjectStream& stream, int32_t count, int32_t& dropped) {
  if (Count() != 0 || count < 2) return 0;
  // Offsets are kept in 32 bits: a larger rest of the stream is read one by one past them.
  const std::size_t rest = std::min<std::size_t>(stream.Remaining(), UINT32_MAX);
  const std::size_t most =
      std::min<std::size_t>(static_cast<std::size_t>(count), rest / SmallestCell);
  if (most < 2) return 0;
  // Room for the objects and as many again to sort them; the cells' list takes the half the
  // sorted objects are not in. Only a speed-up: asked for quietly.
  const AllocFailHandler handler = SetAllocFailHandler(nullptr);
  std::unique_ptr<void, ReleaseBlock> block(Allocate(2 * most * sizeof(PlacedObject)));
  SetAllocFailHandler(handler);
  if (block == nullptr) return 0;
  auto* const items = static_cast<PlacedObject*>(block.get());
  const std::span<const uint8_t> bytes = stream.ReadAhead(rest);

  // The objects that follow whole, up to the first that does not (or `count`).
  std::size_t at = 0;
  int32_t used = 0;
  int32_t listed = 0;
  int32_t misplaced = 0;
  while (used < count && static_cast<std::size_t>(used) < most) {
    CellPos pos;
    const std::size_t size = StoredCellBytes(bytes.subspan(at), pos);
    if (size == 0) break;
    if (pos.col == 0 || pos.row == 0) {
      ++misplaced;  // names no cell: dropped
    } else {
      items[listed++] = PlacedObject{uint32_t{pos.row} << 16 | pos.col, static_cast<uint32_t>(at)};
    }
    at += size;
    ++used;
  }
  if (used == 0) return 0;
  dropped += misplaced;
  // By position, the first of two objects at one position first.
  PlacedObject* const sorted = RadixSort(items, items + most, static_cast<std::size_t>(listed),
                                         [](const PlacedObject& object) { return object.key; });
  Cell** const cells = reinterpret_cast<Cell**>(sorted == items ? items + most : items);
  static_assert(sizeof(Cell*) <= sizeof(PlacedObject));

  // The cells, made in the order of their positions: so they lie in memory.
  int32_t made = 0;
  bool failed = false;
  // The stream's bytes are read out of their order: those of a cell some places ahead are
  // asked for before they are needed.
  constexpr int32_t Ahead = 8;
  for (int32_t i = 0; i < listed; ++i) {
    if (i + Ahead < listed) __builtin_prefetch(bytes.data() + sorted[i + Ahead].offset);
    if (i > 0 && sorted[i].key == sorted[i - 1].key) {  // a second cell for one position
      ++dropped;
      continue;
    }
    ObjectStream one(bytes.subspan(sorted[i].offset));
    Owned<Cell> cell = one.GetObject();
    if (one.status() != StreamStatus::Ok || cell == nullptr) {
      stream.Error(one.status() == StreamStatus::Ok ? StreamStatus::GetError : one.status(),
                   one.errorInfo());
      failed = true;
      break;
    }
    // The keys of the cells made go down over the objects already used (four bytes at made,
    // eight at i on).
    const uint32_t key = sorted[i].key;
    std::memcpy(reinterpret_cast<uint8_t*>(sorted) + made * sizeof key, &key, sizeof key);
    cells[made++] = cell.release();
  }
  // Filed in hash order, without walking a chain; without the memory for that, one by one
  // (which asks for none: each cell is its own node).
  const bool linked = LinkAllInHashOrder(made, [&](int32_t i) {
    cells[i]->filed = true;
    return static_cast<HashNode*>(cells[i]);
  });
  if (!linked) {
    for (int32_t i = 0; i < made; ++i) {
      curEntry = cells[i];
      curKey = cells[i]->pos;
      if (!AddInHashOrder()) {
        for (int32_t k = i; k < made; ++k) quorex::Delete(cells[k]);
        stream.Error(StreamStatus::NoMemory, 0);
        return used;
      }
    }
  }
  assert(ChainsInHashOrder());
  if (failed) return used;
  stream.Skip(at);
  placement = std::move(block);
  placed = cells;
  placedCount = made;
  placedKeys = reinterpret_cast<const uint32_t*>(sorted);
  // Where each row's cells begin, for the lookups; only a speed-up.
  if (made > 0) {
    const auto lastRow = static_cast<uint16_t>(placedKeys[made - 1] >> 16);
    const AllocFailHandler quiet = SetAllocFailHandler(nullptr);
    rowIndex.reset(Allocate((std::size_t{lastRow} + 2) * sizeof(uint32_t)));
    SetAllocFailHandler(quiet);
    if (rowIndex != nullptr) {
      auto* const starts = static_cast<uint32_t*>(rowIndex.get());
      uint32_t i = 0;
      for (uint32_t row = 0; row <= uint32_t{lastRow} + 1; ++row) {
        while (i < static_cast<uint32_t>(made) && (placedKeys[i] >> 16) < row) ++i;
        starts[row] = i;
      }
      rowStarts = starts;
      placedLastRow = lastRow;
    }
  }
  placedChanges = Changes();
  placedRemovals = removals;
  return used;
}

int32_t CellTable::Load(ObjectStream& stream, int32_t count, Placement placement) {
  const std::size_t room = stream.Remaining() / SmallestCell;
  Reserve(static_cast<int32_t>(std::min<std::size_t>(count < 0 ? 0 : count, room)));
  int32_t dropped = 0;
  ForgetPlacement();
  const int32_t placedObjects =
      placement == Placement::ByPosition ? LoadInPlace(stream, count, dropped) : 0;
  for (int32_t i = placedObjects; i < count && stream.status() == StreamStatus::Ok; ++i) {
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
