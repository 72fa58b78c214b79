/*
 * Checks row sorting at two levels: the key comparison on hand-made keys, without a sheet, and
 * then whole sorts of a small sheet. The sheet tests fill columns from row 1, call the sort, and
 * read columns back as text, so that one comparison covers both the order of the rows and what
 * their cells hold. Steps within a test build on each other: a second sort, an undo or a redo
 * starts from the state the step before left.
 */
#include "sheet/block_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/cell.h"
#include "sheet/test_sheet.h"
#include "sheet/test_sheet_invariants.h"

namespace quorex {
namespace {

class BlockSortTest : public SheetFixture {
 protected:
  // Enters one column of texts from row 1 (an empty text leaves the position empty).
  void Column(char column, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].empty()) continue;
      // A failed ASSERT leaves only this helper, not the test that called it, so the entry's text
      // is added to the message.
      ASSERT_TRUE(Enter(Name(column, i + 1), texts[i])) << texts[i];
    }
  }
  static std::string Name(char column, std::size_t row) {
    return std::string(1, column) + std::to_string(row);
  }
  // What re-creates each cell of a column from row 1 to `rows` ("" for an empty position).
  std::vector<std::string> Texts(char column, std::size_t rows) {
    // The texts differ from what was entered: "30" reads back as "30.0000" and "+A1*2" as "A1*2",
    // while a label keeps its justification character.
    std::vector<std::string> texts;
    for (std::size_t row = 1; row <= rows; ++row) {
      TextBuffer text;
      CellAt(Name(column, row))->EditText(4, text);
      texts.push_back(text.AsString());
    }
    return texts;
  }
  SortResult Sort(std::string_view from, std::string_view to, char key, SortOrder order) {
    // Columns count from 1, so 'A' gives 1 and 'C' gives 3.
    return sheet.SortRows(Block{At(from), At(to)}, static_cast<uint16_t>(key - 'A' + 1), order);
  }
};

TEST(SortOrderTest, KeysOrderNumbersThenLabelsIgnoringCaseThenErrorsThenEmpty) {
  const SortKey one{SortClass::Number, 1, {}};
  const SortKey two{SortClass::Number, 2, {}};
  const SortKey apple{SortClass::Label, 0, "apple"};
  const SortKey bigApple{SortClass::Label, 0, "APPLE"};
  const SortKey apples{SortClass::Label, 0, "Apples"};
  const SortKey error{SortClass::Error, 0, {}};
  const SortKey empty{};
  struct Case {
    SortKey a, b;
    bool ascending, descending;
  };
  // Pairs appear in both orders because a tie must give false each way; a comparison that put
  // equal keys before each other would break the stable sort.
  const Case cases[] = {
      {one, two, true, false},         {two, one, false, true},
      {two, apple, true, false},       {apple, two, false, true},
      {apple, bigApple, false, false}, {bigApple, apple, false, false},
      {apple, apples, true, false},    {apples, apple, false, true},
      {apple, error, true, true},      {two, error, true, true},
      {error, empty, true, true},      {apple, empty, true, true},
      {empty, one, false, false},      {empty, empty, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortsBefore(c.a, c.b, SortOrder::Ascending), c.ascending)
        << c.a.label << " " << c.b.label;
    EXPECT_EQ(SortsBefore(c.a, c.b, SortOrder::Descending), c.descending)
        << c.a.label << " " << c.b.label;
  }
  // In bytes, '[' is 91, between 'A' (65) and 'a' (97), so the result shows which case the letters
  // are folded to.
  EXPECT_LT(CompareLabels("[", "A"), 0);  // letters compare as lower case: '[' comes first
  EXPECT_EQ(CompareLabels("MiXed", "mixed"), 0);
}

TEST_F(BlockSortTest, MixedKindsSortStablyInBothDirections) {
  // Column A the key, column B tags the rows so that stability shows.
  Column('A', {"'pear", "3", "", "'Apple", "1", "'apple", "+1/0", "3"});
  Column('B', {"'r1", "'r2", "'r3", "'r4", "'r5", "'r6", "'r7", "'r8"});
  // The keys come out as 1, 3, 3, Apple, apple, pear, error, empty. The ties r2 before r8 and r4
  // before r6 keep their entry order.
  ASSERT_EQ(Sort("A1", "B8", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_EQ(Texts('B', 8),
            (std::vector<std::string>{"'r5", "'r2", "'r8", "'r4", "'r6", "'r1", "'r7", "'r3"}));
  // This starts from the ascending result. Equal keys still keep their order, so r4 stays ahead of
  // r6; simply reversing the rows would swap them.
  ASSERT_EQ(Sort("A1", "B8", 'A', SortOrder::Descending), SortResult::Sorted);
  EXPECT_EQ(Texts('B', 8),
            (std::vector<std::string>{"'r1", "'r4", "'r6", "'r2", "'r8", "'r5", "'r7", "'r3"}));
  EXPECT_EQ(SheetInvariantViolation(sheet), "");
}

TEST_F(BlockSortTest, FormulasInMovedRowsFollowAndReferencesFromOutsideStay) {
  Column('A', {"30", "10", "20"});
  Column('B', {"+A1*2", "+A2*2", "+A3*2"});  // refer to their own rows
  Column('C', {"+A1", "", ""});              // outside the block
  ASSERT_EQ(Sort("A1", "B3", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_EQ(Texts('A', 3), (std::vector<std::string>{"10.0000", "20.0000", "30.0000"}));
  // Row 1 moves to row 3, so its A1*2 is shifted by two rows to A3*2 and still refers to its own
  // row.
  EXPECT_EQ(Texts('B', 3), (std::vector<std::string>{"A1*2", "A2*2", "A3*2"}));
  EXPECT_EQ(Texts('C', 1), (std::vector<std::string>{"A1"}));
  // The sort copies each formula with its old value and leaves C1 untouched, so only a
  // recalculation brings C1 from 30 to 10.
  ASSERT_TRUE(sheet.Recalc(false, RecordMessage));
  EXPECT_EQ(CellAt("B1")->Value(), 20);
  EXPECT_EQ(CellAt("C1")->Value(), 10);  // the same cell A1, which now holds 10
}

TEST_F(BlockSortTest, FormatsMoveWithTheirRows) {
  Column('A', {"2", "1"});
  const CellFormat dollars{0x62};
  ASSERT_TRUE(sheet.SetFormat(Block{At("A1"), At("B1")}, dollars));
  ASSERT_EQ(Sort("A1", "B2", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_FALSE(sheet.formats().FormatAt(At("A1")).has_value());
  EXPECT_EQ(sheet.formats().FormatAt(At("A2")), dollars);
  // Column B holds no cells here; formats are moved across the block's full width, not just its
  // used columns.
  EXPECT_EQ(sheet.formats().FormatAt(At("B2")), dollars);  // an empty position's format too
  EXPECT_EQ(SheetInvariantViolation(sheet), "");
}

TEST_F(BlockSortTest, OneUndoStepPutsEverythingBack) {
  Column('A', {"'b", "'c", "'a"});
  Column('B', {"+A1", "5", ""});
  ASSERT_TRUE(sheet.SetFormat(Block{At("B2"), At("B2")}, CellFormat{0x21}));
  // Counted after the setup, so that the difference is the sort's alone: cells and formats
  // together must add one step.
  const uint32_t steps = sheet.history().StepsDone();
  ASSERT_EQ(Sort("A1", "B3", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_EQ(sheet.history().StepsDone(), steps + 1);
  // The row order becomes 3, 1, 2: the formula from row 1 lands in row 2 and now reads A2, and the
  // 5 lands in row 3.
  EXPECT_EQ(Texts('B', 3), (std::vector<std::string>{"", "A2", "5.0000"}));
  ASSERT_NE(sheet.UndoStep(), nullptr);
  EXPECT_EQ(Texts('A', 3), (std::vector<std::string>{"'b", "'c", "'a"}));
  EXPECT_EQ(Texts('B', 3), (std::vector<std::string>{"A1", "5.0000", ""}));
  EXPECT_EQ(sheet.formats().FormatAt(At("B2")), CellFormat{0x21});
  EXPECT_EQ(SheetInvariantViolation(sheet), "");
  ASSERT_NE(sheet.RedoStep(), nullptr);
  EXPECT_EQ(Texts('A', 3), (std::vector<std::string>{"'a", "'b", "'c"}));
}

TEST_F(BlockSortTest, OnlyUsedRowsTakePartAndNothingChangesWithoutAMove) {
  Column('A', {"", "2", "1"});
  // One used row, rows in order, a key column outside the block: nothing at all.
  EXPECT_EQ(Sort("A3", "A9", 'A', SortOrder::Ascending), SortResult::Unchanged);
  EXPECT_EQ(Sort("A2", "A2", 'A', SortOrder::Ascending), SortResult::Unchanged);
  // Column B is empty, so both used rows have empty keys; equal keys keep their places and no row
  // moves.
  EXPECT_EQ(Sort("A2", "B9", 'B', SortOrder::Ascending), SortResult::Unchanged);
  EXPECT_EQ(Sort("A1", "A9", 'C', SortOrder::Ascending), SortResult::Unchanged);
  EXPECT_FALSE(sheet.history().CanUndo() && sheet.history().StepsDone() > 3);
  // A block to the sheet's last row sorts the used rows; the empty row goes last and the
  // extent follows.
  ASSERT_EQ(Sort("A1", "A65535", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_EQ(Texts('A', 3), (std::vector<std::string>{"1.0000", "2.0000", ""}));
  // The empty row 1 went to row 3, so the last used row shrinks from 3 to 2.
  EXPECT_EQ(sheet.lastUsed, At("A2"));
  EXPECT_EQ(SheetInvariantViolation(sheet), "");
}

TEST_F(BlockSortTest, LongLabelsKeepTheirSpansRight) {
  Column('A', {"'zz a long label that runs over", "'aa another long label here", "'mm"});
  ASSERT_EQ(Sort("A1", "A3", 'A', SortOrder::Ascending), SortResult::Sorted);
  EXPECT_EQ(SheetInvariantViolation(sheet), "");
  // Column A shows the first ten characters, "aa another", and B1 the next ten. The label that
  // began in row 1 now runs over into B3 instead.
  EXPECT_EQ(sheet.CellText(At("B1")), " long labe");
  EXPECT_EQ(sheet.CellText(At("B3")), "label that");
}

}  // namespace
}  // namespace quorex
