#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "sheet/test_sheet.h"
#include "sheet/test_sheet_invariants.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

constexpr LineAxis Columns = LineAxis::Column;
constexpr LineAxis Rows = LineAxis::Row;
using Result = Spreadsheet::LineResult;

class ColumnRowTest : public SheetFixture {
 protected:
  ColumnRowTest() { RegisterCellKinds(); }

  // What a cell holds: the formula text of a formula, the whole number of a value, what
  // re-creates any other cell; "" for none.
  std::string Text(std::string_view name) {
    const Cell* cell = CellAt(name);
    if (cell->IsFormula())
      return std::string(static_cast<const FormulaCell*>(cell)->FormulaText().View());
    if (cell->Kind() == CellKind::Value)
      return std::to_string(static_cast<long long>(cell->Value()));
    TextBuffer text;
    cell->EditText(8, text);
    return std::string(text.View());
  }
  Real Value(std::string_view name) { return CellAt(name)->Value(); }

  // Fills the sheet anew: a few hundred cells of every kind, with widths and formats.
  void FillSheet();

  // Inserts a line before `line`, or deletes it.
  Result Change(LineAxis axis, bool insert, uint16_t line) {
    return insert ? sheet.InsertLine(axis, line, {1, 1}, RecordMessage)
                  : sheet.DeleteLine(axis, line, {1, 1}, RecordMessage);
  }

  void Width(uint16_t column, uint8_t width) {
    ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(column, width));
  }
  void Format(std::string_view from, std::string_view to) {
    ASSERT_TRUE(sheet.SetFormat(Block(At(from), At(to)), CellFormat(0x22)));
  }
  // The format ranges in list order, as "B2..C4".
  std::vector<std::string> Ranges() {
    std::vector<std::string> ranges;
    FormatTable& formats = SpreadsheetTestPeer(sheet).formats();
    for (FormatRange* r = formats.FirstRange(); r != nullptr; r = formats.NextRange()) {
      ranges.push_back(Name(r->topLeft) + ".." + Name(r->bottomRight));
    }
    return ranges;
  }
  static std::string Name(CellPos pos) { return ColumnLetters(pos.col) + RowText(pos.row); }

  // Everything a user could tell apart in the sheet, as bytes: the bytes a save writes, then
  // the flags, the extent, the file name, the width entries by column, the format ranges in
  // order, and every cell in position order in its stream form with its result and span.
  std::string Snapshot() {
    SpreadsheetTestPeer peer(sheet);
    ObjectStream out;
    WriteSheet(out, sheet.lastUsed, peer.widths(), peer.formats(), peer.cells());
    out.WriteByte(
        static_cast<uint8_t>(sheet.changed | sheet.autoCalc << 1 | sheet.formulaDisplay << 2));
    out.WriteWord(sheet.lastUsed.col);
    out.WriteWord(sheet.lastUsed.row);
    out.Write(sheet.fileName.data(), sheet.fileName.size());
    std::vector<WidthEntry> widths;
    for (WidthEntry* w = peer.widths().FirstWidth(); w != nullptr; w = peer.widths().NextWidth()) {
      widths.push_back(*w);
    }
    std::sort(widths.begin(), widths.end(), [](auto a, auto b) { return a.col < b.col; });
    for (const WidthEntry& w : widths) {
      out.WriteWord(w.col);
      out.WriteByte(w.width);
    }
    peer.formats().Store(out);
    std::vector<const Cell*> cells;
    sheet.cells().VisitCells([&](const Cell* cell) { cells.push_back(cell); });
    std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
      return FormulaIndex::KeyOf(a->pos) < FormulaIndex::KeyOf(b->pos);
    });
    for (const Cell* cell : cells) {
      out.PutObject(cell);
      out.WriteByte(cell->HasError());
      out.WriteReal(cell->Value());
      uint16_t last = cell->pos.col;
      while (last < sheet.maxColumn &&
             sheet.overflow().OverflowOwner({static_cast<uint16_t>(last + 1), cell->pos.row}) ==
                 cell) {
        ++last;
      }
      out.WriteWord(last);
    }
    EXPECT_EQ(out.status(), StreamStatus::Ok);
    const auto bytes = out.Bytes();
    return std::string(bytes.begin(), bytes.end());
  }
};

// Inserting and deleting columns and rows, with formulas that keep naming the same data.
TEST_F(ColumnRowTest, CellsAndFormulasMoveWithTheirData) {
  struct Case {
    const char* what;
    LineAxis axis;
    bool insert;
    uint16_t line;
    std::vector<std::pair<const char*, const char*>> before;
    // Expected afterwards: name, text (empty: no cell), value.
    std::vector<std::tuple<const char*, const char*, Real>> after;
  };
  const Case cases[] = {
      {"delete B",
       Columns,
       false,
       2,
       {{"A1", "1"}, {"C1", "2"}, {"D1", "+C1*2"}},
       {{"A1", "1", 1}, {"B1", "2", 2}, {"C1", "B1*2", 4}, {"D1", "", 0}}},
      {"delete B, formula moves",
       Columns,
       false,
       2,
       {{"D1", "7"}, {"C1", "+D1"}},
       {{"B1", "C1", 7}, {"C1", "7", 7}}},
      {"insert before B",
       Columns,
       true,
       2,
       {{"A1", "1"}, {"B1", "+A1+1"}},
       {{"A1", "1", 1}, {"B1", "", 0}, {"C1", "A1+1", 2}}},
      {"insert before row 1",
       Rows,
       true,
       1,
       {{"A1", "3"}, {"A2", "+A1*2"}, {"B2", "+A2+A1"}},
       {{"A1", "", 0}, {"A2", "3", 3}, {"A3", "A2*2", 6}, {"B3", "A3+A2", 9}}},
      {"delete row 2",
       Rows,
       false,
       2,
       {{"A1", "3"}, {"A2", "5"}, {"A3", "+A1*2"}, {"B3", "4"}},
       {{"A1", "3", 3}, {"A2", "A1*2", 6}, {"B2", "4", 4}, {"A3", "", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sheet.Init());
    for (const auto& [name, text] : c.before) ASSERT_TRUE(Enter(name, text)) << name;
    const Result result = Change(c.axis, c.insert, c.line);
    ASSERT_EQ(result, Result::Done);
    for (const auto& [name, text, value] : c.after) {
      EXPECT_EQ(Text(name), text) << name;
      EXPECT_EQ(Value(name), value) << name;
    }
  }
}

TEST_F(ColumnRowTest, FormulaOutsideTheMovedAreaKeepsItsData) {
  struct Case {
    LineAxis axis;
    bool insert;
    uint16_t line;
    const char* formula;  // in A9, which no operation moves
    const char* after;
  };
  const Case cases[] = {
      {Columns, true, 2, "+B1+C1", "C1+D1"},
      {Columns, false, 2, "+A1+C1", "A1+B1"},
      {Rows, true, 2, "+B3+C1", "B4+C1"},
      {Rows, false, 2, "+B3+C1", "B2+C1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A1", "1"));
    ASSERT_TRUE(Enter("B1", "10"));
    ASSERT_TRUE(Enter("C1", "100"));
    ASSERT_TRUE(Enter("B3", "1000"));
    ASSERT_TRUE(Enter("A12", "'end"));  // rows down to 12 are in use
    ASSERT_TRUE(Enter("A9", c.formula));
    const Real value = Value("A9");
    const Result result = Change(c.axis, c.insert, c.line);
    ASSERT_EQ(result, Result::Done) << c.formula;
    const char* const at = c.axis == Rows && c.insert ? "A10" : c.axis == Rows ? "A8" : "A9";
    EXPECT_EQ(Text(at), c.after) << c.formula;
    EXPECT_EQ(Value(at), value) << c.formula;
  }
}

TEST_F(ColumnRowTest, BlockSumsAcrossTheMovedLine) {
  struct Case {
    LineAxis axis;
    bool insert;
    uint16_t line;
    const char* sum;  // in F1, over A1..D1 = 1, 2, 4, 8 and A2..A5 = 16, 32, 64, 128
    const char* text;
    Real value;
  };
  const Case cases[] = {
      {Columns, true, 2, "+A1..C1", "A1..D1", 7},         // spanning the insertion: grows
      {Columns, true, 1, "+A1..B1", "B1..C1", 3},         // starting at it: moves
      {Columns, true, 4, "+A1..C1", "A1..C1", 7},         // touching it from before: stays
      {Columns, false, 2, "+A1..C1", "A1..B1", 5},        // spanning the deletion: shrinks
      {Columns, false, 1, "+A1..B1", "A1..A1", 2},        // starting in it
      {Columns, false, 2, "+A1..B1", "A1..A1", 1},        // ending in it
      {Columns, false, 4, "+A1..C1", "A1..C1", 7},        // touching it from before
      {Rows, true, 3, "+A2..A5", "A2..A6", 240},          // spanning a row insert
      {Rows, true, 2, "+A1..A65535", "A1..A65535", 241},  // a whole column keeps working
      {Rows, false, 3, "+A2..A5", "A2..A4", 208},
      {Rows, false, 2, "+A2..A2", "?OFF?", 0},  // wholly deleted
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sheet.Init());
    Messages().clear();
    const char* values[] = {"1", "2", "4", "8"};
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(Enter(Name({static_cast<uint16_t>(i + 1), 1}), values[i]));
    const char* down[] = {"16", "32", "64", "128"};
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(Enter(Name({1, static_cast<uint16_t>(i + 2)}), down[i]));
    ASSERT_TRUE(Enter("F1", c.sum));
    const Result result = Change(c.axis, c.insert, c.line);
    ASSERT_EQ(result, Result::Done) << c.sum;
    const CellPos f1 = c.axis == Columns
                           ? LineShift{Columns, c.insert ? LineChange::Insert : LineChange::Delete,
                                       c.line, MaxColumns}
                                 .Moved(At("F1"))
                           : At("F1");
    const Cell* cell = sheet.cells().CellAt(f1);
    ASSERT_TRUE(cell->IsFormula()) << c.sum;
    EXPECT_EQ(static_cast<const FormulaCell*>(cell)->FormulaText().View(), c.text) << c.sum;
    EXPECT_EQ(cell->Value(), c.value) << c.sum;
    EXPECT_EQ(cell->HasError(), std::string_view(c.text) == "?OFF?") << c.sum;
  }
}

TEST_F(ColumnRowTest, ReferenceIntoTheDeletedColumnIsAnErrorWithItsMessage) {
  ASSERT_TRUE(Enter("A1", "2"));
  ASSERT_TRUE(Enter("B1", "3"));
  ASSERT_TRUE(Enter("C1", "+A1*B1"));
  ASSERT_TRUE(Enter("C2", "+B1+1"));
  ASSERT_TRUE(Enter("C3", "+A1+1"));
  ASSERT_EQ(sheet.DeleteLine(Columns, 2, {1, 1}, RecordMessage), Result::Done);
  EXPECT_EQ(Text("B1"), "A1*?OFF?");
  EXPECT_TRUE(CellAt("B1")->HasError());
  EXPECT_TRUE(CellAt("B2")->HasError());
  EXPECT_EQ(Value("B3"), 3);
  // Two broken formulas, one message for the pass.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Expected expression"});
  EXPECT_EQ(sheet.CellText(At("B1")), "  ERROR   ");
}

TEST_F(ColumnRowTest, RowsPastTheLastUsedRowChangeNothing) {
  ASSERT_TRUE(Enter("A3", "1"));
  ASSERT_TRUE(Enter("B1", "+A3"));
  const std::string before = Snapshot();
  EXPECT_EQ(sheet.DeleteLine(Rows, 5, {1, 1}, RecordMessage), Result::NothingToMove);
  EXPECT_EQ(sheet.InsertLine(Rows, 4, {1, 1}, RecordMessage), Result::NothingToMove);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ColumnRowTest, DeletingAColumnPastTheExtentMovesWidthsAndFormatsBeyondIt) {
  ASSERT_TRUE(Enter("C2", "1"));
  Width(27, 5);  // AA
  Width(3, 7);
  Format("AB1", "AC2");
  ASSERT_EQ(sheet.DeleteLine(Columns, 26, {1, 1}, RecordMessage), Result::Done);  // Z
  EXPECT_EQ(sheet.lastUsed, (CellPos{3, 2}));
  EXPECT_EQ(sheet.widths().WidthOf(26), 5);
  EXPECT_EQ(sheet.widths().WidthOf(27), 0);
  EXPECT_EQ(sheet.widths().WidthOf(3), 7);
  EXPECT_EQ(Ranges(), std::vector<std::string>{"AA1..AB2"});
  EXPECT_TRUE(sheet.changed);
}

TEST_F(ColumnRowTest, FormatRangesMoveCornerByCorner) {
  struct Case {
    LineAxis axis;
    bool insert;
    uint16_t line;
    const char* from;
    const char* to;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {Columns, false, 3, "B2", "D4", {"B2..C4"}},
      {Rows, false, 3, "B2", "D4", {"B2..D3"}},
      {Columns, false, 2, "B2", "B4", {}},
      {Columns, true, 3, "B2", "D4", {"B2..E4"}},
      {Rows, true, 1, "B2", "D4", {"B3..D5"}},
      // At the sheet's edge: clipped, or dropped when wholly pushed past it.
      {Columns, true, 2, "CRXN1", "CRXO3", {"CRXO1..CRXO3"}},
      {Columns, true, 2, "CRXO1", "CRXO3", {}},
      {Rows, true, 2, "A65534", "B65535", {"A65535..B65535"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A9", "1"));
    Format(c.from, c.to);
    const Result result = Change(c.axis, c.insert, c.line);
    ASSERT_EQ(result, Result::Done) << c.from;
    EXPECT_EQ(Ranges(), c.after) << c.from << ".." << c.to;
  }
}

TEST_F(ColumnRowTest, InsertRefusedWhileTheLastLineIsInUse) {
  ASSERT_TRUE(Enter("CRXO1", "5"));
  ASSERT_TRUE(Enter("A65535", "6"));
  ASSERT_TRUE(Enter("A1", "+CRXO1+A65535"));
  const std::string before = Snapshot();
  EXPECT_EQ(sheet.InsertLine(Columns, 1, {1, 1}, RecordMessage), Result::LastLineInUse);
  EXPECT_EQ(sheet.InsertLine(Rows, 1, {1, 1}, RecordMessage), Result::LastLineInUse);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ColumnRowTest, WidthChanges) {
  ASSERT_TRUE(Enter("A1", "'Hello world"));
  ASSERT_TRUE(sheet.SetColumnWidth(1, 12, 1));
  EXPECT_EQ(sheet.widths().WidthOf(1), 12);
  ASSERT_TRUE(sheet.SetColumnWidth(1, 10, 1));  // the default: no entry
  EXPECT_EQ(sheet.widths().WidthOf(1), 0);
  EXPECT_EQ(sheet.widths().Count(), 0);
  ASSERT_TRUE(sheet.SetColumnWidth(1, 3, 1));
  EXPECT_EQ(sheet.CellText(At("A1")), "Hel");
  EXPECT_EQ(sheet.CellText(At("B1")), "lo world  ");
  EXPECT_TRUE(sheet.changed);
}

void ColumnRowTest::FillSheet() {
  ASSERT_TRUE(sheet.Init());
  for (uint16_t r = 1; r <= 30; ++r) {
    for (uint16_t c = 1; c <= 10; ++c) {
      TextBuffer text;
      const std::string here = ColumnLetters(c) + RowText(r);
      std::string entry;
      switch ((r + c) % 5) {
        case 0:
          entry = std::to_string(r * c);
          break;
        case 1:
          entry = "'label at " + here + " running long";
          break;
        case 2:
          entry = "+" + ColumnLetters(static_cast<uint16_t>(11 - c)) + RowText(r) + "*2+A1..C3";
          break;
        case 3:
          entry = "\\=";
          break;
        default:
          entry = "+ZZ" + RowText(r) + "+B" + RowText(static_cast<uint16_t>(31 - r));
          break;
      }
      ASSERT_TRUE(text.Assign(entry));
      ASSERT_TRUE(sheet.EnterText({c, r}, text).changed) << entry;
    }
  }
  SpreadsheetTestPeer peer(sheet);
  ASSERT_TRUE(peer.widths().SetWidth(2, 5));
  ASSERT_TRUE(peer.widths().SetWidth(4, 14));
  ASSERT_TRUE(sheet.SetFormat(Block({2, 2}, {5, 9}), CellFormat(0x42)));
  ASSERT_TRUE(sheet.SetFormat(Block({3, 20}, {3, 30}), CellFormat(0x11)));
  sheet.Recalc(false, RecordMessage);
  sheet.changed = false;
}

TEST_F(ColumnRowTest, RunningOutOfMemoryAnywhereLeavesTheSheetAsItWas) {
  struct Op {
    LineAxis axis;
    bool insert;
    uint16_t line;
  };
  for (const Op op :
       {Op{Columns, true, 3}, Op{Columns, false, 3}, Op{Rows, true, 5}, Op{Rows, false, 5}}) {
    const auto run = [&] { return Change(op.axis, op.insert, op.line); };
    FillSheet();
    const std::string before = Snapshot();
    ASSERT_EQ(run(), Result::Done);
    const std::string after = Snapshot();
    ASSERT_NE(after, before);
    int refused = 0;
    // A sheet put back after a failure serves the next try as it is: the operation must then
    // give the same result as on a fresh sheet.
    FillSheet();
    for (std::size_t n = 1;; ++n) {
      Result result;
      std::size_t failures;
      {
        AllocFailureScope scope;
        scope.FailRequest(n);
        result = run();
        failures = scope.failures();
      }
      if (failures == 0) {
        EXPECT_EQ(result, Result::Done);
        break;
      }
      if (result == Result::OutOfMemory) {
        ++refused;
        EXPECT_EQ(Snapshot(), before) << "request " << n;
      } else {
        // A refused growth of a table's chains is no failure.
        EXPECT_EQ(result, Result::Done) << "request " << n;
        EXPECT_EQ(Snapshot(), after) << "request " << n;
        FillSheet();
      }
    }
    EXPECT_GT(refused, 10) << op.line;
  }
}

TEST_F(ColumnRowTest, RunningOutOfMemoryInAWidthChangeKeepsTheOldWidth) {
  FillSheet();
  const std::string before = Snapshot();
  const uint8_t oldWidth = sheet.ColumnWidth(2);
  const bool oldChanged = sheet.changed;
  for (std::size_t n = 1;; ++n) {
    bool done;
    std::size_t failures;
    {
      AllocFailureScope scope;
      scope.FailRequest(n);
      done = sheet.SetColumnWidth(2, 30, 1);
      failures = scope.failures();
    }
    if (failures == 0) {
      EXPECT_TRUE(done);
      break;
    }
    if (done) {
      // Only the history's own request failed: the width changed all the same, and the
      // history let go of every step.
      EXPECT_EQ(sheet.widths().WidthOf(2), 30) << n;
      EXPECT_EQ(sheet.history().Steps(), 0u) << n;
      ASSERT_TRUE(sheet.SetColumnWidth(2, oldWidth, 1));
      sheet.changed = oldChanged;
    } else {
      EXPECT_EQ(Snapshot(), before) << n;
    }
  }
  EXPECT_EQ(sheet.widths().WidthOf(2), 30);
}

// A row operation moves the spans with their cells, and keeps the widths they were worked out
// for: every span must still be the one a fresh computation gives, also for a result that
// changed (a reference into the deleted row) and after formulas were shown.
TEST_F(ColumnRowTest, RowOperationsLeaveTheSpansAFreshComputationGives) {
  struct Op {
    bool insert;
    uint16_t line;
  };
  for (const bool formulas : {false, true}) {
    SCOPED_TRACE(formulas ? "formulas shown" : "results shown");
    FillSheet();
    // Wide results that run into the empty columns after them; one loses its reference.
    ASSERT_TRUE(Enter("L40", "3"));
    ASSERT_TRUE(Enter("L3", "+L40*1234567890123"));
    ASSERT_TRUE(Enter("L4", "+L40*1234567890123"));
    ASSERT_TRUE(Enter("M4", "+L40"));
    for (const Op op : {Op{true, 1}, Op{false, 41}, Op{true, 4}, Op{false, 12}, Op{false, 1}}) {
      SCOPED_TRACE((op.insert ? "insert row " : "delete row ") + std::to_string(op.line));
      sheet.formulaDisplay = formulas;
      sheet.Recalc(false, RecordMessage);
      ASSERT_EQ(SheetInvariantViolation(sheet), "");
      ASSERT_EQ(Change(Rows, op.insert, op.line), Result::Done);
      EXPECT_EQ(SheetInvariantViolation(sheet), "");
    }
    // L40 went with row 41; L3 and L4 are now L4 and L5.
    EXPECT_TRUE(CellAt("L4")->HasError());
    EXPECT_TRUE(CellAt("L5")->HasError());
  }
}

TEST_F(ColumnRowTest, NothingIsWrittenToTheCurrentDirectory) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quorex-colrow-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  { std::ofstream(dir / "TEMP.TMP") << "the user's own file"; }
  FillSheet();
  EXPECT_EQ(sheet.InsertLine(Columns, 2, {1, 1}, RecordMessage), Result::Done);
  EXPECT_EQ(sheet.DeleteLine(Rows, 3, {1, 1}, RecordMessage), Result::Done);
  EXPECT_EQ(sheet.DeleteLine(Columns, 1, {1, 1}, RecordMessage), Result::Done);
  EXPECT_EQ(sheet.InsertLine(Rows, 1, {1, 1}, RecordMessage), Result::Done);
  {
    AllocFailureScope scope;
    scope.FailRequest(3);
    EXPECT_EQ(sheet.InsertLine(Columns, 2, {1, 1}, RecordMessage), Result::OutOfMemory);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::ifstream in(dir / "TEMP.TMP");
  const std::string contents((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(names, std::vector<std::string>{"TEMP.TMP"});
  EXPECT_EQ(contents, "the user's own file");
}

}  // namespace
}  // namespace quorex

namespace quorex {
namespace {

// The rebuild is in memory: its progress message names the operation, never a load.
TEST(LineProgressTextTest, NamesTheOperation) {
  const struct {
    LineAxis axis;
    LineChange change;
    const char* text;
  } cases[] = {{LineAxis::Column, LineChange::Insert, "Inserting column"},
               {LineAxis::Column, LineChange::Delete, "Deleting column"},
               {LineAxis::Row, LineChange::Insert, "Inserting row"},
               {LineAxis::Row, LineChange::Delete, "Deleting row"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LineProgressText(LineShift{c.axis, c.change, 1, 65535}), c.text) << c.text;
  }
}

}  // namespace
}  // namespace quorex
