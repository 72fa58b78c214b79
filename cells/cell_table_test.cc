#include "cells/cell_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "cells/object_stream.h"
#include "cells/real10.h"

namespace quorex {
namespace {

Owned<Cell> Value(uint16_t col, uint16_t row, Real value = 1) {
  return MakeOwned<ValueCell>(CellPos{col, row}, false, value);
}

TEST(CellTableTest, LookupsNeverYieldNull) {
  CellTable cells;
  ASSERT_TRUE(cells.Valid());
  EXPECT_EQ(cells.CellAt({1, 1}), sharedEmptyCell);
  EXPECT_EQ(cells.RemoveCell({1, 1}), nullptr);

  Owned<Cell> cell = Value(3, 4, 9);
  Cell* stored = cell.get();
  ASSERT_TRUE(cells.AddCell(cell));
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(cells.CellAt({3, 4}), stored);
  EXPECT_EQ(cells.CellAt({4, 3}), sharedEmptyCell);
  EXPECT_EQ(cells.Count(), 1);

  Owned<Cell> removed = cells.RemoveCell({3, 4});
  EXPECT_EQ(removed.get(), stored);
  EXPECT_EQ(cells.CellAt({3, 4}), sharedEmptyCell);
  EXPECT_EQ(cells.Count(), 0);
  // A removed cell may be filed again.
  EXPECT_TRUE(cells.AddCell(removed));
}

// The counts a recalculation trusts what it found earlier by: Changes grows with every change
// of the contents and Removals with every cell that may have left, and neither otherwise.
TEST(CellTableTest, CountsChangesAndRemovals) {
  CellTable cells;
  const uint64_t changes = cells.Changes();
  const uint64_t removals = cells.Removals();
  Owned<Cell> cell = Value(1, 1);
  ASSERT_TRUE(cells.AddCell(cell));
  EXPECT_GT(cells.Changes(), changes);
  EXPECT_EQ(cells.Removals(), removals);
  const uint64_t added = cells.Changes();
  cells.CellAt({1, 1});
  cells.CellAt({2, 2});
  EXPECT_EQ(cells.Changes(), added);
  Owned<Cell> removed = cells.RemoveCell({1, 1});
  EXPECT_GT(cells.Changes(), added);
  EXPECT_GT(cells.Removals(), removals);

  uint64_t before = cells.Removals();
  cells.Clear();
  EXPECT_GT(cells.Removals(), before);
  CellTable other;
  for (int i = 0; i < 5; ++i) other.RemoveCell({1, 1});
  before = cells.Removals();
  const uint64_t otherBefore = other.Removals();
  cells = std::move(other);
  EXPECT_GT(cells.Removals(), before);
  EXPECT_GT(cells.Removals(), otherBefore);
}

// A visit over the cells leaves an iteration in progress where it was.
TEST(CellTableTest, VisitLeavesTheIterationAlone) {
  CellTable cells;
  for (uint16_t r = 1; r <= 50; ++r) {
    Owned<Cell> cell = Value(1, r);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  std::set<const Cell*> iterated;
  int visits = 0;
  for (Cell* cell = cells.FirstCell(); cell != nullptr; cell = cells.NextCell()) {
    iterated.insert(cell);
    cells.VisitCells([&](const Cell*) { ++visits; });
  }
  EXPECT_EQ(iterated.size(), 50u);
  EXPECT_EQ(visits, 50 * 50);
}

TEST(CellTableTest, RefusesCellsThatCannotBeFiled) {
  CellTable cells;
  CellTable other;
  Owned<Cell> none;
  EXPECT_FALSE(cells.AddCell(none));
  Owned<Cell> cell = Value(1, 1);
  Cell* raw = cell.get();
  ASSERT_TRUE(cells.AddCell(cell));
  // The same cell a second time (here or in another table) would break its chain.
  Owned<Cell> again(raw);
  EXPECT_FALSE(cells.AddCell(again));
  EXPECT_FALSE(other.AddCell(again));
  (void)again.release();
  EXPECT_EQ(cells.Count(), 1);
}

TEST(CellTableTest, IterationVisitsEveryCellOnce) {
  CellTable cells;
  std::set<std::pair<int, int>> expected;
  for (uint16_t c = 1; c <= 30; ++c) {
    for (uint16_t r = 1; r <= 30; ++r) {
      Owned<Cell> cell = Value(c, r);
      ASSERT_TRUE(cells.AddCell(cell));
      expected.insert({c, r});
    }
  }
  std::set<std::pair<int, int>> seen;
  for (Cell* cell = cells.FirstCell(); cell != nullptr; cell = cells.NextCell()) {
    EXPECT_TRUE(seen.insert({cell->pos.col, cell->pos.row}).second);
  }
  EXPECT_EQ(seen, expected);
}

TEST(CellTableTest, ManyCellsStayFindableAndTheChainsGrow) {
  CellTable cells(CellTable::ChainsFor(0));
  EXPECT_EQ(cells.BucketCount(), 100u);
  // An anti-diagonal and a full block: positions that the plain column + row sum would crowd
  // into few chains.
  for (uint16_t i = 1; i <= 300; ++i) {
    Owned<Cell> cell = Value(i, static_cast<uint16_t>(301 - i), i);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  for (uint16_t c = 400; c < 500; ++c) {
    for (uint16_t r = 1; r <= 200; ++r) {
      Owned<Cell> cell = Value(c, r, c * 1000 + r);
      ASSERT_TRUE(cells.AddCell(cell));
    }
  }
  EXPECT_GE(cells.BucketCount(), 100u * 64);
  for (uint16_t i = 1; i <= 300; ++i) {
    EXPECT_EQ(cells.CellAt({i, static_cast<uint16_t>(301 - i)})->Value(), i);
  }
  for (uint16_t c = 400; c < 500; c += 7) {
    for (uint16_t r = 1; r <= 200; r += 3) EXPECT_EQ(cells.CellAt({c, r})->Value(), c * 1000 + r);
  }
}

TEST(CellTableTest, ChainsForTheExpectedCells) {
  EXPECT_EQ(CellTable::ChainsFor(0), 100);
  EXPECT_EQ(CellTable::ChainsFor(-5), 100);
  EXPECT_EQ(CellTable::ChainsFor(5000), 500);
  EXPECT_EQ(CellTable::ChainsFor(2000000000), 1000);
}

TEST(CellTableTest, StoringACellAllocatesNothing) {
  CellTable cells;
  Owned<Cell> cell = Value(1, 1);
  AllocFailureScope failures;
  failures.FailAll();
  EXPECT_TRUE(cells.AddCell(cell));
  EXPECT_EQ(failures.requests(), 0u);
}

TEST(CellTableTest, MovingHandsTheCellsOver) {
  CellTable cells;
  Owned<Cell> cell = Value(2, 2, 5);
  ASSERT_TRUE(cells.AddCell(cell));
  CellTable other(100);
  Owned<Cell> old = Value(9, 9);
  ASSERT_TRUE(other.AddCell(old));
  other = std::move(cells);  // the old cells of `other` are destroyed
  EXPECT_EQ(other.CellAt({2, 2})->Value(), 5);
  EXPECT_EQ(other.CellAt({9, 9}), sharedEmptyCell);
}

TEST(CellTableTest, MoveCellsToRefilesUnderTheNewPositionsAndBack) {
  CellTable cells(4);
  for (uint16_t col = 1; col <= 40; ++col) {
    Owned<Cell> cell = Value(col, 7, col);
    ASSERT_TRUE(cells.AddCell(cell));
  }
  const uint64_t removals = cells.Removals();
  CellTable target(100);
  // Column 5 stays; the columns after it move one to the left.
  const auto left = [](CellPos pos) {
    return pos.col == 5 ? CellPos{} : CellPos{static_cast<uint16_t>(pos.col - (pos.col > 5)), 7};
  };
  {
    AllocFailureScope scope;
    scope.FailAll();  // nothing but the target's optional growth may ask for memory
    cells.MoveCellsTo(target, left);
  }
  EXPECT_EQ(cells.Count(), 1);
  EXPECT_EQ(cells.CellAt({5, 7})->Value(), 5);
  EXPECT_EQ(target.Count(), 39);
  for (uint16_t col = 1; col <= 39; ++col) {
    const Cell* cell = target.CellAt({col, 7});
    ASSERT_NE(cell, sharedEmptyCell) << col;
    EXPECT_EQ(cell->pos, (CellPos{col, 7}));
    EXPECT_EQ(cell->Value(), col < 5 ? col : col + 1) << col;
  }
  EXPECT_GT(cells.Removals(), removals);

  target.MoveCellsTo(cells, [](CellPos pos) {
    return CellPos{static_cast<uint16_t>(pos.col + (pos.col >= 5)), 7};
  });
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(cells.Count(), 40);
  for (uint16_t col = 1; col <= 40; ++col) EXPECT_EQ(cells.CellAt({col, 7})->Value(), col);
}

// ---- Loading: cells made in the order of their positions ----

using Bytes = std::vector<uint8_t>;

Bytes StoredForm(const Cell& cell) {
  ObjectStream out;
  out.PutObject(&cell);
  return Bytes(out.Bytes().begin(), out.Bytes().end());
}

Owned<Cell> KindAt(int i, CellPos pos) {
  TextBuffer text;
  switch (i % 4) {
    case 0:
      return MakeOwned<ValueCell>(pos, i % 7 == 0, i * 0.25L);
    case 1:
      text.Assign("'label " + std::to_string(i));
      return MakeOwned<TextCell>(pos, std::move(text));
    case 2:
      text.Assign("A1*" + std::to_string(i));
      return MakeOwned<FormulaCell>(pos, false, 0, std::move(text));
    default:
      return MakeOwned<RepeatCell>(pos, '=');
  }
}

// n stored cells of every kind at scattered positions (none twice), each as its bytes, in an
// order that is neither the positions' nor the hash's.
std::vector<Bytes> ScatteredCells(int n) {
  std::vector<Bytes> objects;
  uint32_t x = 12345;
  std::set<uint32_t> used;
  while (static_cast<int>(objects.size()) < n) {
    x = x * 1103515245u + 12345u;
    const auto pos = CellPos{static_cast<uint16_t>(1 + (x >> 8) % 90),
                             static_cast<uint16_t>(1 + (x >> 16) % 900)};
    if (!used.insert(uint32_t{pos.row} << 16 | pos.col).second) continue;
    objects.push_back(StoredForm(*KindAt(static_cast<int>(objects.size()), pos)));
  }
  return objects;
}

CellPos PosOf(const Bytes& object) {
  return CellPos{static_cast<uint16_t>(object[2] | object[3] << 8),
                 static_cast<uint16_t>(object[4] | object[5] << 8)};
}

Bytes Joined(const std::vector<Bytes>& objects) {
  Bytes bytes;
  for (const Bytes& object : objects) bytes.insert(bytes.end(), object.begin(), object.end());
  return bytes;
}

// What a load did: its result and status, every cell (by position: kind, error, value bits,
// text) and the bytes the stream gives after it.
struct LoadOutcome {
  int32_t dropped;
  StreamStatus status;
  uint16_t errorInfo;
  std::vector<std::string> cells;
  Bytes after;
  bool operator==(const LoadOutcome&) const = default;
};

LoadOutcome LoadInto(CellTable& cells, ObjectStream& in, int32_t count,
                     CellTable::Placement placement) {
  LoadOutcome outcome{cells.Load(in, count, placement), in.status(), in.errorInfo(), {}, {}};
  for (Cell* cell = cells.FirstCell(); cell != nullptr; cell = cells.NextCell()) {
    uint8_t value[10];
    EncodeReal(cell->Value(), value);
    TextBuffer text;
    cell->CopyText(text);
    outcome.cells.push_back(std::to_string(cell->pos.col) + "," + std::to_string(cell->pos.row) +
                            " " + std::string(cell->TypeName()) + (cell->HasError() ? " E " : " ") +
                            std::string(value, value + 10) + std::string(text.View()));
  }
  outcome.after.resize(4);
  in.Read(outcome.after.data(), outcome.after.size());
  return outcome;
}

// Damage in the middle of the listed cells is met as it is met when the cells are made in the
// stream's order: the same cells kept, the same status, the stream left at the same byte; from
// a memory stream and from a file (larger than the file stream's buffer).
TEST(CellTableTest, PlacedLoadReadsWhatAListedLoadReads) {
  RegisterCellKinds();
  const std::vector<Bytes> objects = ScatteredCells(6000);
  const auto with = [&](Bytes inserted) {
    std::vector<Bytes> list = objects;
    list.insert(list.begin() + 3000, std::move(inserted));
    return Joined(list);
  };
  Bytes tooLong = {0xEA, 0x03, 5, 0, 5, 0, 0xFF, 0xFF};
  tooLong.resize(tooLong.size() + 0xFFFF, '1');
  Bytes cut = Joined(objects);
  cut.resize(cut.size() / 2 + 3);
  Bytes trailing = Joined(objects);
  for (int i = 0; i < 8; ++i) trailing.push_back(static_cast<uint8_t>(0xA0 + i));
  const struct {
    const char* what;
    Bytes bytes;
    int32_t count;
  } cases[] = {
      {"as listed", Joined(objects), 6000},
      {"a second cell at a position", with(StoredForm(*KindAt(0, PosOf(objects[10])))), 6001},
      {"column 0 and row 0",
       with(Joined({StoredForm(*KindAt(0, CellPos{0, 4})), StoredForm(*KindAt(1, CellPos{4, 0}))})),
       6002},
      {"an unknown kind", with(Bytes{0xE7, 0x03, 1, 0, 1, 0}), 6001},
      {"a null object", with(Bytes{0, 0}), 6001},
      {"a text too long", with(tooLong), 6001},
      {"cut short", cut, 6000},
      {"fewer counted than listed", trailing, 5990},
      {"more counted than listed", Joined(objects), 7000},
  };
  const std::string path = ::testing::TempDir() + "quorex-placed-" + std::to_string(::getpid());
  for (const auto& c : cases) {
    CellTable listed;
    ObjectStream listedIn(c.bytes);
    const LoadOutcome expected =
        LoadInto(listed, listedIn, c.count, CellTable::Placement::AsListed);
    CellTable placed;
    ObjectStream placedIn(c.bytes);
    EXPECT_TRUE(LoadInto(placed, placedIn, c.count, CellTable::Placement::ByPosition) == expected)
        << c.what;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
    std::fclose(file);
    CellTable fromFile;
    ObjectStream fileIn(path);
    EXPECT_TRUE(LoadInto(fromFile, fileIn, c.count, CellTable::Placement::ByPosition) == expected)
        << c.what;
  }
  std::remove(path.c_str());
}

// Bytes damaged anywhere (a byte changed, the stream cut) are met alike too.
TEST(CellTableTest, PlacedLoadReadsRandomDamageAsAListedLoad) {
  RegisterCellKinds();
  const Bytes clean = Joined(ScatteredCells(1500));
  uint32_t x = 4242;
  const auto below = [&](std::size_t n) {
    x = x * 1103515245u + 12345u;
    return static_cast<std::size_t>((x >> 8) % n);
  };
  for (int round = 0; round < 300; ++round) {
    Bytes bytes = clean;
    for (int changes = 1 + static_cast<int>(below(3)); changes > 0; --changes) {
      bytes[below(bytes.size())] = static_cast<uint8_t>(below(256));
    }
    if (below(4) == 0) bytes.resize(below(bytes.size()));
    const auto count = static_cast<int32_t>(1400 + below(200));
    CellTable listed;
    ObjectStream listedIn(bytes);
    const LoadOutcome expected = LoadInto(listed, listedIn, count, CellTable::Placement::AsListed);
    CellTable placed;
    ObjectStream placedIn(bytes);
    ASSERT_TRUE(LoadInto(placed, placedIn, count, CellTable::Placement::ByPosition) == expected)
        << "round " << round;
  }
}

// After a load the cells are walked in the order of their positions until the table changes;
// the table still lists them (and a save writes them) in its hash order, as the same cells
// filed one by one.
TEST(CellTableTest, APlacedLoadWalksInPositionOrderAndStoresAsEver) {
  RegisterCellKinds();
  // Scattered cells, and a row with a cell in every other column (a long row is searched
  // otherwise than a short one).
  std::vector<Bytes> objects = ScatteredCells(940);
  for (uint16_t col = 1; col <= 120; col += 2) {
    objects.push_back(StoredForm(*KindAt(col, CellPos{col, 901})));
  }
  const Bytes bytes = Joined(objects);
  CellTable filed;
  ObjectStream in(bytes);
  ASSERT_EQ(filed.Load(in, 1000, CellTable::Placement::AsListed), 0);
  ObjectStream saved;
  filed.Store(saved);

  CellTable cells;
  ObjectStream again(bytes);
  ASSERT_EQ(cells.Load(again, 1000), 0);
  ASSERT_TRUE(cells.PlacementStands());
  uint32_t last = 0;
  int32_t visited = 0;
  EXPECT_TRUE(cells.VisitCellsAsPlaced([&](Cell* cell) {
    const uint32_t key = uint32_t{cell->pos.row} << 16 | cell->pos.col;
    EXPECT_GT(key, last);
    last = key;
    ++visited;
    return true;
  }));
  EXPECT_EQ(visited, 1000);
  // Every position, empty or not, inside the rows and past them, finds what it holds.
  for (uint16_t row = 0; row <= 905; ++row) {
    for (uint16_t col = 0; col <= 125; ++col) {
      const Cell* cell = cells.CellAt({col, row});
      ASSERT_EQ(cell == sharedEmptyCell, filed.CellAt({col, row}) == sharedEmptyCell)
          << col << "," << row;
      if (cell != sharedEmptyCell) {
        ASSERT_EQ(cell->pos, (CellPos{col, row}));
      }
    }
  }
  ObjectStream stored;
  cells.Store(stored);
  EXPECT_TRUE(std::equal(stored.Bytes().begin(), stored.Bytes().end(), saved.Bytes().begin(),
                         saved.Bytes().end()));

  // Once a cell left, the walk goes over the table as it is now.
  Owned<Cell> removed = cells.RemoveCell(cells.FirstCell()->pos);
  EXPECT_FALSE(cells.PlacementStands());
  visited = 0;
  cells.VisitCellsAsPlaced([&](Cell*) { return ++visited < 10000; });
  EXPECT_EQ(visited, 999);
}

}  // namespace
}  // namespace quorex
