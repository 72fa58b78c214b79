#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "sheet/test_sheet.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

class RecalcTest : public SheetFixture {
 protected:
  Real ValueAt(std::string_view name) { return CellAt(name)->Value(); }
};

TEST_F(RecalcTest, OnePassFollowsReferencesDownward) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("A2", "+A1+1"));
  ASSERT_TRUE(Enter("A3", "+A2+1"));
  ASSERT_TRUE(Enter("A1", "5"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("A2"), 6);
  EXPECT_EQ(ValueAt("A3"), 7);
}

TEST_F(RecalcTest, ReferencesUpwardSettleOnlyAfterASecondPass) {
  ASSERT_TRUE(Enter("A3", "1"));
  ASSERT_TRUE(Enter("A2", "+A3+1"));
  ASSERT_TRUE(Enter("A1", "+A2+1"));
  EXPECT_EQ(ValueAt("A1"), 3);
  ASSERT_TRUE(Enter("A3", "5"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("A2"), 6);
  EXPECT_EQ(ValueAt("A1"), 3);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("A1"), 7);
}

TEST_F(RecalcTest, RowsOuterColumnsInnerWhateverTheEntryOrder) {
  // Entered bottom-right first: the pass still goes B1, A2, B2.
  ASSERT_TRUE(Enter("C9", "1"));
  ASSERT_TRUE(Enter("B2", "+A2*10"));
  ASSERT_TRUE(Enter("A2", "+B1+1"));
  ASSERT_TRUE(Enter("B1", "+C9+1"));
  ASSERT_TRUE(Enter("C9", "4"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("B1"), 5);
  EXPECT_EQ(ValueAt("A2"), 6);
  EXPECT_EQ(ValueAt("B2"), 60);
}

TEST_F(RecalcTest, ErrorsPropagate) {
  ASSERT_TRUE(Enter("A1", "'text"));
  ASSERT_TRUE(Enter("A2", "\\-"));
  ASSERT_TRUE(Enter("B1", "+A1+1"));
  ASSERT_TRUE(Enter("B2", "+B1*2"));
  ASSERT_TRUE(Enter("B3", "+A2"));
  ASSERT_TRUE(Enter("B4", "1/0"));  // a value cell holding an error value
  ASSERT_TRUE(Enter("B5", "+B4+1"));
  sheet.Recalc(false, RecordMessage);
  for (const char* name : {"B1", "B2", "B3", "B4", "B5"}) {
    EXPECT_TRUE(CellAt(name)->HasError()) << name;
    EXPECT_EQ(sheet.CellText(At(name)), "  ERROR   ") << name;
  }
}

TEST_F(RecalcTest, TextThatNoLongerParsesBecomesAnErrorValue) {
  ASSERT_TRUE(Enter("A1", "2"));
  ASSERT_TRUE(Enter("B1", "+A1*3"));
  EXPECT_EQ(ValueAt("B1"), 6);
  // As a reference shifted off the sheet leaves it.
  auto* formula = static_cast<FormulaCell*>(CellAt("B1"));
  ASSERT_TRUE(formula->FormulaText().Assign("A1*#REF"));
  sheet.Recalc(true, RecordMessage);
  EXPECT_TRUE(CellAt("B1")->HasError());
  EXPECT_EQ(sheet.CellText(At("B1")), "  ERROR   ");
  ASSERT_EQ(Messages().size(), 1u);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(RecalcTest, SeveralBrokenFormulasShowOneMessageAPass) {
  ASSERT_TRUE(Enter("A1", "2"));
  for (const char* name : {"B1", "B2", "C5", "D9"}) {
    ASSERT_TRUE(Enter(name, "+A1*3"));
    ASSERT_TRUE(static_cast<FormulaCell*>(CellAt(name))->FormulaText().Assign("?OFF?*3"));
  }
  ASSERT_TRUE(Enter("B3", "+A1+1"));
  sheet.Recalc(true, RecordMessage);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Expected expression"});
  for (const char* name : {"B1", "B2", "C5", "D9"}) EXPECT_TRUE(CellAt(name)->HasError()) << name;
  EXPECT_EQ(ValueAt("B3"), 3);
  // Every pass shows its one message again.
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(Messages().size(), 2u);
}

// Recalculation skips making a result's text when it surely fits or cannot run on; the spans
// must still be exactly those the cells' own widths give.
TEST_F(RecalcTest, SpansFollowTheResultsWidths) {
  const char* results[] = {"1", "12345.678", "-99999", "1E12", "-1E30", "1E200", "0.00001"};
  const uint8_t formats[] = {0x24, 0x20, 0x62, 0xA2, 0x0F, 0x10};
  uint16_t row = 1;
  for (const char* result : results) {
    for (const uint8_t format : formats) {
      for (int blocked = 0; blocked < 2; ++blocked, ++row) {
        const std::string value = std::string("A") + RowText(row);
        ASSERT_TRUE(Enter(value, result));
        ASSERT_TRUE(Enter(std::string("B") + RowText(row), "+" + value + "*1"));
        if (blocked) {
          ASSERT_TRUE(Enter(std::string("C") + RowText(row), "'x"));
        }
        ASSERT_TRUE(
            SpreadsheetTestPeer(sheet).formats().SetFormat({2, row}, {2, row}, CellFormat(format)));
      }
    }
  }
  ASSERT_TRUE(Enter("CRXN1", "1E30"));
  ASSERT_TRUE(Enter("CRXO1", "+CRXN1"));  // in the last column
  sheet.Recalc(false, RecordMessage);
  sheet.cells().VisitCells([&](const Cell* cell) {
    if (!cell->IsFormula()) return;
    const uint16_t n = cell->OverflowColumns(sheet.cells(), sheet.formats(), sheet.widths(),
                                             sheet.lastUsed, sheet.maxColumn, false);
    for (uint32_t k = 0; k <= n + 1u && cell->pos.col + k <= 65535; ++k) {
      const CellPos pos{static_cast<uint16_t>(cell->pos.col + k), cell->pos.row};
      const bool covered = sheet.overflow().OverflowOwner(pos) == cell;
      EXPECT_EQ(covered, n > 0 && k <= n) << cell->pos.row << " " << k;
    }
  });
}

// A pass keeps the span of a result as wide as at the pass before, unless the cells, the
// column widths, the formats or the spans changed in between; and it takes the formula cells
// it found then, unless a cell left the table. Each step checks the span against the one the
// cell's own widths give.
TEST_F(RecalcTest, SpansAndCellsKeptFromThePassBeforeFollowEveryChange) {
  ASSERT_TRUE(Enter("A1", "1E12"));
  ASSERT_TRUE(Enter("B1", "+A1*1"));  // 1000000000000.0000: runs over C1
  const auto spanOfB1 = [&] {
    uint16_t n = 0;
    while (sheet.overflow().OverflowOwner({static_cast<uint16_t>(3 + n), 1}) == CellAt("B1")) ++n;
    return n;
  };
  const auto expected = [&] {
    return CellAt("B1")->OverflowColumns(sheet.cells(), sheet.formats(), sheet.widths(),
                                         sheet.lastUsed, sheet.maxColumn, false);
  };
  sheet.Recalc(false, RecordMessage);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), 1);

  ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(
      2, 20));  // a wider column, spans left as they were
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), 0);
  SpreadsheetTestPeer(sheet).widths().RemoveWidth(2);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), 1);

  ASSERT_TRUE(SpreadsheetTestPeer(sheet).formats().SetFormat({2, 1}, {2, 1},
                                                             CellFormat(0x2F)));  // 15 decimals
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), expected());
  EXPECT_EQ(spanOfB1(), 2);

  ASSERT_TRUE(Enter("C1", "'x"));  // cuts the span back
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), 0);
  bool deleted = false;
  sheet.DeleteCell(At("C1"), deleted);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), expected());
  EXPECT_EQ(spanOfB1(), 2);

  // A result too large to measure quickly, held back by its neighbour whatever its width.
  ASSERT_TRUE(Enter("A1", "1E30"));
  ASSERT_TRUE(Enter("C1", "'x"));
  sheet.Recalc(false, RecordMessage);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), 0);
  sheet.DeleteCell(At("C1"), deleted);
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(spanOfB1(), expected());
  EXPECT_EQ(spanOfB1(), 4);

  // A formula replaced by another at the same place: the new cell is the one computed.
  ASSERT_TRUE(Enter("B1", "+A1*2"));
  ASSERT_TRUE(Enter("A1", "1"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("B1"), 2);
  EXPECT_EQ(spanOfB1(), expected());
  EXPECT_EQ(spanOfB1(), 1);  // 2.000000000000000
}

TEST_F(RecalcTest, ReplacedAndDeletedFormulasAreLeftAlone) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("A2", "+A1"));
  ASSERT_TRUE(Enter("A3", "+A1"));
  ASSERT_TRUE(Enter("A2", "'now a label"));
  bool deleted = false;
  sheet.DeleteCell(At("A3"), deleted);
  ASSERT_TRUE(Enter("A3", "9"));
  ASSERT_TRUE(Enter("A1", "2"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(CellAt("A2")->Kind(), CellKind::Text);
  EXPECT_EQ(ValueAt("A3"), 9);
  ASSERT_TRUE(Enter("A3", "+A1*4"));
  ASSERT_TRUE(Enter("A1", "3"));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("A3"), 12);
}

TEST_F(RecalcTest, SheetUsedUpToItsLastCell) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("CRXO65535", "+A1+1"));
  ASSERT_TRUE(Enter("CRXO1", "+CRXO65535*2"));
  ASSERT_TRUE(Enter("A65535", "+A1*3"));
  ASSERT_TRUE(Enter("A1", "10"));
  EXPECT_EQ(sheet.lastUsed, (CellPos{65535, 65535}));
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(ValueAt("CRXO65535"), 11);
  EXPECT_EQ(ValueAt("CRXO1"), 4);  // before CRXO65535 in the pass
  EXPECT_EQ(ValueAt("A65535"), 30);
}

TEST_F(RecalcTest, WithoutMemoryForTheIndexThePassScansTheUsedArea) {
  ASSERT_TRUE(Enter("A1", "1"));
  ASSERT_TRUE(Enter("C1", "+A1+1"));
  ASSERT_TRUE(Enter("B3", "+C1+1"));
  ASSERT_TRUE(Enter("A1", "5"));
  {
    AllocFailureScope scope;
    scope.FailAll();
    sheet.RebuildOverflow();  // the index cannot be made again
    sheet.Recalc(false, RecordMessage);  // nor during the pass
  }
  EXPECT_EQ(ValueAt("C1"), 6);
  EXPECT_EQ(ValueAt("B3"), 7);
  ASSERT_TRUE(Enter("A1", "1"));
  sheet.Recalc(false, RecordMessage);  // memory is back: the index is made again
  EXPECT_EQ(ValueAt("B3"), 3);
}

// A volatile function is computed at every pass, and its readers follow it, though nothing
// was written.
TEST_F(RecalcTest, AVolatileFormulaIsComputedAtEveryPass) {
  ASSERT_TRUE(Enter("C1", "0"));
  ASSERT_TRUE(Enter("A1", "@RAND+C1"));  // a reference makes it a formula
  ASSERT_TRUE(Enter("B1", "+A1*2"));
  ASSERT_TRUE(CellAt("A1")->IsFormula());
  sheet.Recalc(false, RecordMessage);
  int changes = 0;
  for (int pass = 0; pass < 20; ++pass) {
    const Real before = CellAt("A1")->Value();
    if (pass % 2 == 0) {
      sheet.Recalc(false, RecordMessage);
    } else {
      sheet.RecalcEverything(false, RecordMessage);
    }
    changes += CellAt("A1")->Value() != before ? 1 : 0;
    ASSERT_EQ(CellAt("B1")->Value(), CellAt("A1")->Value() * 2) << pass;
  }
  EXPECT_GE(changes, 18);
}

}  // namespace
}  // namespace quorex
