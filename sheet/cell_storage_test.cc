#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "sheet/test_sheet.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

class StorageTest : public SheetFixture {
 protected:
  // The owner of the span covering a position, by name ("" for none).
  std::string OwnerOf(std::string_view name) {
    const Cell* owner = sheet.overflow().OverflowOwner(At(name));
    if (owner == sharedEmptyCell) return "";
    return ColumnLetters(owner->pos.col) + RowText(owner->pos.row);
  }
  // The owners of row 1's positions A..H, one letter per position ('.' for none).
  std::string RowOneOwners() {
    std::string owners;
    for (uint16_t c = 1; c <= 8; ++c) {
      const Cell* owner = sheet.overflow().OverflowOwner(CellPos{c, 1});
      owners += owner == sharedEmptyCell ? '.' : ColumnLetters(owner->pos.col)[0];
    }
    return owners;
  }
  // Everything StoreCell may change, for comparing before and after a failed call.
  std::string State() {
    std::string state = RowOneOwners() + " " + std::to_string(sheet.lastUsed.col) + "," +
                        std::to_string(sheet.lastUsed.row) + " " +
                        std::to_string(sheet.cells().Count());
    // What rows 1 and 2 show.
    for (uint16_t r = 1; r <= 2; ++r) {
      state += "|";
      for (uint16_t c = 1; c <= 8; ++c) state += sheet.CellText({c, r});
    }
    return state;
  }
};

TEST_F(StorageTest, EachKindIsStored) {
  ASSERT_TRUE(Enter("A1", "3"));
  ASSERT_TRUE(Enter("A2", "'label"));
  ASSERT_TRUE(Enter("A3", "A1*2"));
  ASSERT_TRUE(Enter("A4", "\\="));
  EXPECT_EQ(CellAt("A1")->Kind(), CellKind::Value);
  EXPECT_EQ(CellAt("A2")->Kind(), CellKind::Text);
  EXPECT_EQ(CellAt("A3")->Kind(), CellKind::Formula);
  EXPECT_EQ(CellAt("A3")->Value(), 6);
  ASSERT_EQ(CellAt("A4")->Kind(), CellKind::Repeat);
  EXPECT_EQ(static_cast<RepeatCell*>(CellAt("A4"))->Fill(), '=');
  TextBuffer none;
  EXPECT_FALSE(sheet.StoreCell(CellKind::Empty, At("B1"), false, 0, none));
  EXPECT_FALSE(sheet.StoreCell(static_cast<CellKind>(7), At("B1"), false, 0, none));
  EXPECT_EQ(sheet.cells().Count(), 4);
}

TEST_F(StorageTest, LastUsedGrowsWithEveryStore) {
  ASSERT_TRUE(Enter("D3", "1"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{4, 3}));
  ASSERT_TRUE(Enter("B7", "1"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{4, 7}));
}

TEST_F(StorageTest, NewCellCutsBackTheSpanRunningOverIt) {
  ASSERT_TRUE(Enter("A1", "'Hello world, this is long"));
  EXPECT_EQ(RowOneOwners(), "AAA.....");
  ASSERT_TRUE(Enter("C1", "1"));
  EXPECT_EQ(RowOneOwners(), "AA......");
  ASSERT_TRUE(Enter("B1", "1"));
  EXPECT_EQ(RowOneOwners(), "........");
}

TEST_F(StorageTest, LongCellNextToASpanTakesOverTheRun) {
  ASSERT_TRUE(Enter("A1", "'Hello world, this is long and longer"));
  EXPECT_EQ(RowOneOwners(), "AAAA....");
  ASSERT_TRUE(Enter("B1", "'second long label here"));
  EXPECT_EQ(RowOneOwners(), ".BBB....");
  ASSERT_TRUE(Enter("C1", "'third label, long too"));
  // B's text now ends in its own column: it has no span left.
  EXPECT_EQ(RowOneOwners(), "..CCC...");
}

TEST_F(StorageTest, DeletingACellLetsTheTextToTheLeftRunOn) {
  ASSERT_TRUE(Enter("A1", "'Hello world, this is long"));
  ASSERT_TRUE(Enter("B1", "5"));
  EXPECT_EQ(RowOneOwners(), "........");
  bool deleted = false;
  sheet.DeleteCell(At("B1"), deleted);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(RowOneOwners(), "AAA.....");
  EXPECT_EQ(sheet.cells().CellAt(At("B1")), sharedEmptyCell);
  // The owner's own span goes with it.
  sheet.DeleteCell(At("A1"), deleted);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(RowOneOwners(), "........");
}

TEST_F(StorageTest, DeletingAnEmptyPositionChangesNothing) {
  ASSERT_TRUE(Enter("A1", "1"));
  bool deleted = true;
  sheet.DeleteCell(At("C3"), deleted);
  EXPECT_FALSE(deleted);
  sheet.DeleteCell(At("A1"), deleted);  // column 1 has no left neighbour
  EXPECT_TRUE(deleted);
  EXPECT_EQ(sheet.cells().Count(), 0);
}

TEST_F(StorageTest, DeleteBlockRemovesExactlyTheCellsInside) {
  for (const char* name : {"A1", "B2", "C2", "D2", "B3", "D4", "E3", "C5"}) {
    ASSERT_TRUE(Enter(name, "1"));
  }
  ASSERT_TRUE(Enter("A2", "'a long label running right"));
  bool deleted = false;
  ProgressRecorder observer;
  sheet.SetObserver(observer);
  sheet.DeleteBlock(Block(At("B2"), At("D4")), deleted);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(sheet.cells().Count(), 4);
  for (const char* name : {"A1", "E3", "C5", "A2"}) EXPECT_NE(CellAt(name), sharedEmptyCell);
  EXPECT_EQ(OwnerOf("C2"), "A2");
  EXPECT_EQ(observer.events, (std::vector<std::string>{"Deleting block", "end"}));
}

TEST_F(StorageTest, DeleteBlockOfManyCells) {
  for (uint16_t r = 1; r <= 60; ++r) {
    for (uint16_t c = 1; c <= 60; ++c) {
      TextBuffer none;
      ASSERT_TRUE(sheet.StoreCell(CellKind::Value, CellPos{c, r}, false, r * c, none));
    }
  }
  bool deleted = false;
  sheet.DeleteBlock(Block({11, 11}, {50, 50}), deleted);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(sheet.cells().Count(), 3600 - 1600);
  EXPECT_EQ(sheet.cells().CellAt(CellPos{30, 30}), sharedEmptyCell);
  EXPECT_EQ(sheet.cells().CellAt(CellPos{10, 30})->Value(), 300);
}

TEST_F(StorageTest, DeleteBlockWithoutCells) {
  ASSERT_TRUE(Enter("A1", "1"));
  bool deleted = true;
  ProgressRecorder observer;
  sheet.SetObserver(observer);
  sheet.DeleteBlock(Block(At("B2"), At("C3")), deleted);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"Deleting block", "end"}));
}

TEST_F(StorageTest, UpdateExtentFindsTheNewEdges) {
  ASSERT_TRUE(Enter("B7", "1"));
  ASSERT_TRUE(Enter("D3", "1"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{4, 7}));
  bool deleted = false;
  sheet.DeleteCell(At("D3"), deleted);
  sheet.UpdateExtent(At("D3"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{2, 7}));
  sheet.DeleteCell(At("B7"), deleted);
  sheet.UpdateExtent(At("B7"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{1, 1}));
}

TEST_F(StorageTest, UpdateExtentInsideTheExtentChangesNothing) {
  ASSERT_TRUE(Enter("E9", "1"));
  ASSERT_TRUE(Enter("B2", "1"));
  bool deleted = false;
  sheet.DeleteCell(At("B2"), deleted);
  sheet.UpdateExtent(At("B2"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{5, 9}));
  // lastUsed itself recomputes both edges from all cells.
  sheet.DeleteCell(At("E9"), deleted);
  ASSERT_TRUE(Enter("C4", "1"));
  sheet.UpdateExtent(sheet.lastUsed);
  EXPECT_EQ(sheet.lastUsed, (CellPos{3, 4}));
}

// For every allocation an entry makes, failing it leaves the sheet exactly as it was: a new
// cell that cannot be stored leaves the position empty or, when it replaced a cell, holding
// that cell again.
TEST_F(StorageTest, MemoryFailureLeavesTheSheetAsBefore) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"B1", "'a label long enough to run over three columns"},  // takes over A1's run
      {"C1", "'another label long enough to run further on"},    // cuts A1 back, runs on
      {"B1", "A3*2"},                                            // a formula next to a span
      {"E2", "1"},
      {"A1", "'a shorter label"},  // replaces the label that runs on
      {"A2", "A1*2"},              // replaces a label by a formula
  };
  for (const auto& c : cases) {
    for (std::size_t n = 1;; ++n) {
      sheet.Done();
      ASSERT_TRUE(sheet.Init());
      ASSERT_TRUE(Enter("A1", "'Hello world, this is a long label"));
      ASSERT_TRUE(Enter("A2", "'x"));
      const std::string before = State();
      TextBuffer text;
      ASSERT_TRUE(text.Assign(c.text));
      Spreadsheet::EntryResult entry;
      std::size_t failures = 0;
      {
        AllocFailureScope scope;
        scope.FailRequest(n);
        entry = sheet.EnterText(At(c.name), text);
        failures = scope.failures();
      }
      ASSERT_TRUE(entry.parsed());
      if (failures == 0) {
        EXPECT_TRUE(entry.changed);
        break;
      }
      EXPECT_FALSE(entry.changed) << c.name << " request " << n;
      EXPECT_EQ(State(), before) << c.name << " request " << n;
      ASSERT_LT(n, 20u);
    }
  }
}

TEST_F(StorageTest, ATextThatDoesNotParseChangesNothing) {
  ASSERT_TRUE(Enter("A1", "5"));
  TextBuffer text;
  ASSERT_TRUE(text.Assign("1+*2"));
  const Spreadsheet::EntryResult entry = sheet.EnterText(At("A1"), text);
  EXPECT_FALSE(entry.parsed());
  EXPECT_FALSE(entry.changed);
  EXPECT_EQ(entry.message(), "Expected expression");
  EXPECT_EQ(entry.errorPosition, 3);
  EXPECT_EQ(CellAt("A1")->Value(), 5);
}

// A format changes how wide a number's text is: the spans of the block's cells follow it,
// and a neighbour's text running over an empty position of the block stays.
TEST_F(StorageTest, FormatsOfABlockBringItsSpansUpToDate) {
  ASSERT_TRUE(Enter("A1", "123456789"));  // 123456789.0000 runs over B1
  ASSERT_TRUE(Enter("A2", "'a label long enough to run over"));
  EXPECT_EQ(OwnerOf("B1"), "A1");
  const Block block(At("A1"), At("B2"));
  ASSERT_TRUE(sheet.SetFormat(block, CellFormat::Of(0, JustifyRight, false, false)));
  EXPECT_EQ(OwnerOf("B1"), "");
  EXPECT_EQ(OwnerOf("B2"), "A2");
  ASSERT_TRUE(sheet.ClearFormats(block));
  EXPECT_EQ(OwnerOf("B1"), "A1");
  EXPECT_EQ(sheet.formats().FormatAt(At("A1")), std::nullopt);
}

// For every allocation a format change makes: false only with the formats and spans as they
// were; true with the spans the formats give (the change may have stopped part-way), unless
// memory for the span itself ran out.
TEST_F(StorageTest, AFailedFormatChangeIsReportedOnlyWhenNothingChanged) {
  const auto formats = [&] {
    std::string text;
    for (uint16_t r = 1; r <= 4; ++r) {
      for (uint16_t c = 1; c <= 4; ++c) {
        const std::optional<CellFormat> format = sheet.formats().FormatAt(CellPos{c, r});
        text += format ? std::to_string(format->byte) + " " : "- ";
      }
    }
    return text;
  };
  const auto spansAsFormatted = [&] {
    const Cell* cell = CellAt("B2");
    const uint16_t n = cell->OverflowColumns(sheet.cells(), sheet.formats(), sheet.widths(),
                                             sheet.lastUsed, sheet.maxColumn, false);
    return OwnerOf("C2") == (n > 0 ? "B2" : "");
  };
  for (const bool clear : {false, true}) {
    for (std::size_t n = 1;; ++n) {
      sheet.Done();
      ASSERT_TRUE(sheet.Init());
      ASSERT_TRUE(Enter("B2", "123456789"));
      // A range around B2: changing B2 alone splits it into the parts around it.
      ASSERT_TRUE(
          sheet.SetFormat(Block(At("A1"), At("C3")), CellFormat::Of(0, JustifyLeft, false, false)));
      const std::string before = formats() + State();
      bool done = false;
      std::size_t failures = 0;
      {
        AllocFailureScope scope;
        scope.FailRequest(n);
        done = clear
                   ? sheet.ClearFormats(Block(At("B2")))
                   : sheet.SetFormat(Block(At("B2")), CellFormat::Of(4, JustifyRight, true, true));
        failures = scope.failures();
      }
      const std::string trace = (clear ? "clear, request " : "set, request ") + std::to_string(n);
      if (failures == 0) {
        EXPECT_TRUE(done) << trace;
        EXPECT_EQ(OwnerOf("C2"), "B2") << trace;  // four decimals: the number runs on
        break;
      }
      if (!done) {
        EXPECT_EQ(formats() + State(), before) << trace;
      }
      // The span's own request failing leaves the cell without one, as before the change.
      EXPECT_TRUE(spansAsFormatted() || OwnerOf("C2").empty()) << trace;
      ASSERT_LT(n, 20u);
    }
  }
}

TEST_F(StorageTest, RebuildOverflowAfterCellsWereFiledDirectly) {
  // As a load files them: straight into the table, no spans yet.
  TextBuffer label;
  ASSERT_TRUE(label.Assign("'a label long enough to run over"));
  Owned<Cell> text = TextCell::Make(At("A1"), label);
  Owned<Cell> number = MakeOwned<ValueCell>(At("D1"), false, 2.0L);
  TextBuffer formula;
  ASSERT_TRUE(formula.Assign("D1*3"));
  Owned<Cell> product = FormulaCell::Make(At("B3"), false, 0, formula);
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).cells().AddCell(text));
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).cells().AddCell(number));
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).cells().AddCell(product));
  sheet.lastUsed = At("D3");
  sheet.RebuildOverflow();
  EXPECT_EQ(RowOneOwners(), "AAA.....");
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(CellAt("B3")->Value(), 6);
}

TEST_F(StorageTest, RebuildOverflowDropsACellWithoutMemoryForItsSpan) {
  TextBuffer label;
  ASSERT_TRUE(label.Assign("'a label long enough to run over"));
  Owned<Cell> text = TextCell::Make(At("A1"), label);
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).cells().AddCell(text));
  {
    AllocFailureScope scope;
    scope.FailAll();
    sheet.RebuildOverflow();
  }
  EXPECT_EQ(sheet.cells().Count(), 0);
  EXPECT_EQ(RowOneOwners(), "........");
}

}  // namespace
}  // namespace quorex
