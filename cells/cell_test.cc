/*
 * Checks what each kind of cell (empty, value, text, formula, repeat) answers about its format,
 * width, shown text, overflow and copies. A fixture holds one sheet's tables; a test sets widths
 * and formats, stores cells in the table and asks the cells through it. Text that runs into empty
 * columns takes two steps: the cell's overflow is measured and recorded in the overflow table, and
 * only then can a display of the columns to its right find it. The last tests make allocations
 * fail to see that copying or making a cell reports it.
 */
#include "cells/cell.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/overflow_table.h"
#include "cells/width_table.h"
#include "base/memory.h"

namespace quorex {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Call it before an
// AllocFailureScope starts refusing memory, as Assign may need some.
TextBuffer Text(std::string_view s) {
  TextBuffer buffer;
  EXPECT_TRUE(buffer.Assign(s));
  return buffer;
}

// One sheet's tables, with the cells' operations called the way the grid calls them.
class CellKindsTest : public ::testing::Test {
 protected:
  // AddCell nulls the owner it is given, so the raw pointer is taken first. The pointer stays good
  // while the table keeps the cell.
  Cell* Store(Owned<Cell> cell) {
    Cell* stored = cell.get();
    EXPECT_TRUE(cells.AddCell(cell));
    return stored;
  }
  // Measures with the tables and showFormulas as they are at the call, so neighbours and widths
  // have to be in place before it.
  uint16_t Overflow(const Cell* cell, CellPos lastUsed = {9, 9}) const {
    return cell->OverflowColumns(cells, formats, widths, lastUsed, MaxColumns, showFormulas);
  }
  // What the grid gets for the position (through the overflow table for empty ones).
  CellDisplay Shown(CellPos pos) const {
    // An empty position yields sharedEmptyCell, whose own pos is (0, 0); the position asked about
    // is therefore passed on separately.
    const Cell* cell = cells.CellAt(pos);
    return cell->DisplayText(overflow, formats, widths, pos, showFormulas, 1,
                             widths.ColumnWidth(pos.col));
  }
  // Records the count once. A later change of widths, neighbours or showFormulas does not renew
  // it.
  void RecordOverflow(Cell* cell) { ASSERT_TRUE(overflow.AddOverflow(cell, Overflow(cell))); }

  CellTable cells;
  // Columns given no width of their own are 10 wide; the expected texts count on it.
  WidthTable widths{10, 10};
  OverflowTable overflow;
  FormatTable formats;
  bool showFormulas = false;
};

TEST_F(CellKindsTest, OperationsEveryKindAnswersTheSameWay) {
  Cell* value = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 7));
  Cell* text = Store(TextCell::Make({2, 1}, Text("'ab")));
  Cell* formula = Store(FormulaCell::Make({3, 1}, false, 3, Text("A1-4")));
  Cell* repeat = Store(MakeOwned<RepeatCell>(CellPos{4, 1}, '-'));
  struct Row {
    const Cell* cell;
    CellKind kind;
    bool hasValue;
    const char* typeName;
    bool isFormula;
    Real value;
  };
  // Text and repeat cells have no value, yet Value() still answers 0 for them. The empty cell does
  // count as having one, also 0.
  const Row rows[] = {
      {sharedEmptyCell, CellKind::Empty, true, "Empty", false, 0},
      {value, CellKind::Value, true, "Value", false, 7},
      {text, CellKind::Text, false, "Text", false, 0},
      {formula, CellKind::Formula, true, "Formula", true, 3},
      {repeat, CellKind::Repeat, false, "Repeat", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typeName);
    EXPECT_EQ(r.cell->Kind(), r.kind);
    EXPECT_EQ(r.cell->HasValue(), r.hasValue);
    EXPECT_EQ(r.cell->TypeName(), r.typeName);
    EXPECT_EQ(r.cell->IsFormula(), r.isFormula);
    EXPECT_EQ(r.cell->Value(), r.value);
    EXPECT_FALSE(r.cell->HasError());
  }
  // Pins the number itself: a kind inserted before Repeat, or a new order, fails here.
  EXPECT_EQ(static_cast<int>(CellKind::Repeat), 4);
  // (0, 0) is no sheet position: a load drops cells at column 0 or row 0.
  EXPECT_EQ(sharedEmptyCell->pos, (CellPos{0, 0}));
  EXPECT_EQ(Overflow(sharedEmptyCell), 0);  // its empty display runs into no column
}

TEST_F(CellKindsTest, DefaultFormatsAndRangeFormats) {
  const Cell* value = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 7));
  const Cell* text = Store(TextCell::Make({2, 1}, Text("'ab")));
  const Cell* formula = Store(FormulaCell::Make({3, 1}, false, 3, Text("A1-4")));
  const Cell* repeat = Store(MakeOwned<RepeatCell>(CellPos{4, 1}, '-'));
  EXPECT_EQ(value->Format(formats, false), NumberFormat);
  EXPECT_EQ(text->Format(formats, false), CellFormat(0));
  EXPECT_EQ(formula->Format(formats, false), NumberFormat);
  EXPECT_EQ(formula->Format(formats, true), CellFormat(0));
  // The range covers all four cells. It overrides both defaults of a formula, the number format
  // when its value shows and format 0 when its text shows.
  ASSERT_TRUE(formats.SetFormat({1, 1}, {4, 1}, CellFormat(0x13)));
  EXPECT_EQ(value->Format(formats, false), CellFormat(0x13));
  EXPECT_EQ(text->Format(formats, false), CellFormat(0x13));
  EXPECT_EQ(formula->Format(formats, true), CellFormat(0x13));
  EXPECT_EQ(repeat->Format(formats, false), CellFormat(0));  // never looked up
}

TEST_F(CellKindsTest, ValueFitsItsColumn) {
  const Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1234.5L));
  // The default format gives "1234.5000", 9 characters, which fit the 10 of the column.
  EXPECT_EQ(cell->TextWidth(formats, false), 9);
  EXPECT_EQ(Overflow(cell), 0);
  const CellDisplay shown = Shown({1, 1});
  EXPECT_EQ(shown.text, "1234.5000");
  EXPECT_EQ(shown.prefix, "");
  EXPECT_EQ(shown.colour, ColourEntry::Number);
}

TEST_F(CellKindsTest, ValueRunsIntoTheEmptyColumnToItsRight) {
  ASSERT_TRUE(widths.SetWidth(1, 5));
  Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1234.5L));
  // Column 1 takes 5 of the 9 characters and the other 4 fit column 2, so one more column is
  // enough.
  EXPECT_EQ(Overflow(cell), 1);
  RecordOverflow(cell);
  EXPECT_EQ(Shown({1, 1}).text, "1234.");
  // Character positions count from 1: "1234." is characters 1 to 5, and column 2 goes on with the
  // sixth.
  EXPECT_EQ(cell->OverflowStart(formats, widths, 2, false), 6);
  const CellDisplay next = Shown({2, 1});
  EXPECT_EQ(next.text, "5000");
  // Column 2 is empty but takes the colour of the value that runs into it.
  EXPECT_EQ(next.colour, ColourEntry::Number);
  EXPECT_EQ(sharedEmptyCell->Format(formats, false).justify(), JustifyLeft);
}

TEST_F(CellKindsTest, ValueIsCutWhenTheNextColumnHoldsACell) {
  ASSERT_TRUE(widths.SetWidth(1, 5));
  const Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1234.5L));
  Store(MakeOwned<ValueCell>(CellPos{2, 1}, false, 1));
  // The same value and width as in the test before, but column 2 is taken, so the count is 0 and
  // the text ends at the column's edge.
  EXPECT_EQ(Overflow(cell), 0);
  EXPECT_EQ(Shown({1, 1}).text, "1234.");
}

TEST_F(CellKindsTest, DollarPrefixTakesThreePositionsOfTheFirstColumn) {
  ASSERT_TRUE(formats.SetFormat({1, 1}, {1, 1}, CellFormat(0x62)));
  Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1234.5L));
  // The 7 characters of "1234.50" and the 3 of the prefix make 10, just the column's width, so
  // nothing runs over.
  EXPECT_EQ(cell->TextWidth(formats, false), 10);
  EXPECT_EQ(Overflow(cell), 0);
  const CellDisplay shown = Shown({1, 1});
  EXPECT_EQ(shown.prefix, " $ ");
  EXPECT_EQ(shown.text, "1234.50");

  // In a column of width 5 the first column holds the prefix and 2 characters; the next
  // continues with the third.
  ASSERT_TRUE(widths.SetWidth(1, 5));
  EXPECT_EQ(Overflow(cell), 1);
  RecordOverflow(cell);
  EXPECT_EQ(cell->OverflowStart(formats, widths, 2, false), 3);
  const CellDisplay next = Shown({2, 1});
  EXPECT_EQ(next.prefix, "");
  EXPECT_EQ(next.text, "34.50");
}

TEST_F(CellKindsTest, DollarPrefixIsNotRepeatedAfterANarrowColumn) {
  ASSERT_TRUE(formats.SetFormat({1, 1}, {1, 1}, CellFormat(0x62)));
  ASSERT_TRUE(widths.SetWidth(1, 3));  // the prefix fills the whole first column
  Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1234.5L));
  RecordOverflow(cell);
  EXPECT_EQ(Shown({1, 1}).prefix, " $ ");
  // Beside the prefix there is room for 3 - 3 = 0 characters, so column 2 starts with the first
  // one. It must not take that for the start of the cell and show the prefix again.
  EXPECT_EQ(cell->OverflowStart(formats, widths, 2, false), 1);
  const CellDisplay next = Shown({2, 1});
  EXPECT_EQ(next.prefix, "");
  EXPECT_EQ(next.text, "1234.50");
}

TEST_F(CellKindsTest, LabelHidesItsPrefixCharacter) {
  const Cell* cell = Store(TextCell::Make({1, 1}, Text("'Hello")));
  // The stored text is 6 characters with its quote, and the width counts them all, though 5 are
  // shown.
  EXPECT_EQ(cell->TextWidth(formats, false), 6);
  EXPECT_EQ(cell->ContentsText(8, false, 80), "Hello");
  EXPECT_EQ(cell->ContentsText(8, false, 3), "Hel");
  const CellDisplay shown = Shown({1, 1});
  EXPECT_EQ(shown.text, "Hello");
  EXPECT_EQ(shown.colour, ColourEntry::Text);
}

TEST_F(CellKindsTest, LongLabelSpansAndContinuesInEachEmptyColumn) {
  ASSERT_TRUE(widths.SetWidth(2, 4));
  Cell* cell = Store(TextCell::Make({1, 1}, Text("'abcdefghijklmnopqrst")));  // 20 shown
  EXPECT_EQ(Overflow(cell), 2);  // 10 + 4 + 10 columns hold it
  RecordOverflow(cell);
  EXPECT_EQ(Shown({1, 1}).text, "abcdefghij");
  EXPECT_EQ(Shown({2, 1}).text, "klmn");
  EXPECT_EQ(Shown({3, 1}).text, "opqrst");
  // Columns 1 to 3 used up the label (10 + 4 + 6 characters), so column 4 shows as a plain empty
  // position.
  EXPECT_EQ(Shown({4, 1}).text, "");
  EXPECT_EQ(Shown({4, 1}).colour, ColourEntry::Normal);
}

TEST_F(CellKindsTest, TextNeverRunsIntoTheLastColumn) {
  const Cell* cell = Store(TextCell::Make({MaxColumns - 1, 1}, Text("'" + std::string(30, 'x'))));
  // The 30 characters do not fit a column of 10 and the one to the right is free, but it is the
  // last column, so the count stays 0.
  EXPECT_EQ(Overflow(cell), 0);
  const Cell* last = Store(TextCell::Make({MaxColumns, 2}, Text("'" + std::string(30, 'x'))));
  EXPECT_EQ(Overflow(last), 0);
}

TEST_F(CellKindsTest, RepeatRunsToTheNextCellOrTheColumnLimit) {
  const Cell* cell = Store(MakeOwned<RepeatCell>(CellPos{2, 1}, '='));
  // With no cell to its right the run goes from column 2 over 65533 more, to column 65535, the
  // greatest a uint16_t holds. Unlike a text, it does not depend on a length.
  EXPECT_EQ(Overflow(cell, {1, 1}), 65533);
  Store(MakeOwned<ValueCell>(CellPos{7, 1}, false, 1));
  // The cell at column 7 stops the run: columns 3 to 6 are four.
  EXPECT_EQ(Overflow(cell, {9, 1}), 4);
  // The width is 2, as long as the cell's text form (a backslash and the character), whatever the
  // length of the run.
  EXPECT_EQ(cell->TextWidth(formats, false), 2);
  const CellDisplay shown = Shown({2, 1});
  EXPECT_EQ(shown.text, "==========");
  EXPECT_EQ(shown.colour, ColourEntry::Repeat);
  EXPECT_EQ(cell->ContentsText(8, false, 80), std::string(80, '='));
}

TEST_F(CellKindsTest, FormulaShowsItsTextOrItsValue) {
  ASSERT_TRUE(widths.SetWidth(1, 3));
  Cell* cell = Store(FormulaCell::Make({1, 1}, false, 42, Text("A1+B1")));
  showFormulas = true;
  EXPECT_EQ(cell->TextWidth(formats, true), 5);
  // "A1+B1" puts 3 characters in column 1 and 2 in column 2.
  EXPECT_EQ(Overflow(cell), 1);
  RecordOverflow(cell);
  EXPECT_EQ(Shown({1, 1}).text, "A1+");
  EXPECT_EQ(Shown({1, 1}).colour, ColourEntry::FormulaText);
  EXPECT_EQ(Shown({2, 1}).text, "B1");
  // ContentsText gives the opposite of the grid: the value, here with 8 decimals, while the grid
  // shows formulas, and the formula's text while it shows values.
  EXPECT_EQ(cell->ContentsText(8, true, 80), "42.00000000");

  showFormulas = false;
  EXPECT_EQ(cell->ContentsText(8, false, 80), "A1+B1");
  EXPECT_EQ(cell->TextWidth(formats, false), 7);  // 42.0000
  EXPECT_EQ(Shown({1, 1}).text, "42.");
  EXPECT_EQ(Shown({1, 1}).colour, ColourEntry::Number);
}

TEST_F(CellKindsTest, FormulaResultIsSetInPlace) {
  Cell* cell = Store(FormulaCell::Make({1, 1}, false, 0, Text("1/0+A2")));
  // The result is set by hand and nothing is calculated. The error flag and the value are kept
  // side by side, and the text stays as it was.
  static_cast<FormulaCell*>(cell)->SetResult(true, 5);
  EXPECT_TRUE(cell->HasError());
  EXPECT_EQ(cell->Value(), 5);
  EXPECT_EQ(static_cast<FormulaCell*>(cell)->FormulaText().View(), "1/0+A2");
}

TEST_F(CellKindsTest, EditTextAndCopyTextRecreateTheCell) {
  const Cell* value = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, -2.5L));
  const Cell* text = Store(TextCell::Make({2, 1}, Text(" label")));
  const Cell* formula = Store(FormulaCell::Make({3, 1}, false, 3, Text("A1*2")));
  const Cell* repeat = Store(MakeOwned<RepeatCell>(CellPos{4, 1}, '*'));
  struct Row {
    const Cell* cell;
    const char* edit;
    const char* copy;
  };
  // EditText replaces the old text for each kind, with nothing for the empty cell. CopyText writes
  // only for kinds that hold text and leaves the buffer alone for the others.
  const Row rows[] = {
      {sharedEmptyCell, "", "untouched"},
      {value, "-2.50000000", "untouched"},
      {text, " label", " label"},
      {formula, "A1*2", "A1*2"},
      {repeat, "\\*", "\\*"},
  };
  for (const Row& r : rows) {
    TextBuffer editor = Text("old text");
    r.cell->EditText(8, editor);
    EXPECT_EQ(editor.View(), r.edit);
    TextBuffer copy = Text("untouched");
    EXPECT_EQ(&r.cell->CopyText(copy), &copy);
    EXPECT_EQ(copy.View(), r.copy);
  }
  EXPECT_EQ(value->ContentsText(2, false, 80), "-2.50");
}

TEST_F(CellKindsTest, CopyContentsServesOneCellAfterAnother) {
  const Cell* text = Store(TextCell::Make({1, 1}, Text("'label")));
  const Cell* value = Store(MakeOwned<ValueCell>(CellPos{2, 1}, true, 0));
  const Cell* formula = Store(FormulaCell::Make({3, 1}, false, 3, Text("A1*2")));
  const Cell* repeat = Store(MakeOwned<RepeatCell>(CellPos{4, 1}, '-'));
  struct Row {
    const Cell* cell;
    CellKind kind;
    bool error;
    Real value;
    const char* text;
  };
  // In this order each cell's text replaces or clears the one before.
  const Row rows[] = {
      {text, CellKind::Text, false, 0, "'label"},
      {value, CellKind::Value, true, 0, ""},
      {formula, CellKind::Formula, false, 3, "A1*2"},
      {sharedEmptyCell, CellKind::Empty, false, 0, ""},
      {repeat, CellKind::Repeat, false, 0, "\\-"},
  };
  // One object serves all rows, so text left over from the row before would show. CopyContents
  // must give a value or the empty cell an empty text, where CopyText would leave the buffer as it
  // is.
  CellContents contents;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cell->TypeName());
    ASSERT_TRUE(CopyContents(*r.cell, contents));
    EXPECT_EQ(contents.kind, r.kind);
    EXPECT_EQ(contents.error, r.error);
    EXPECT_EQ(contents.value, r.value);
    EXPECT_EQ(contents.text.View(), r.text);
  }
  // Without memory for the text a text kind cannot be copied; a value needs none.
  CellContents fresh;
  AllocFailureScope failures;
  failures.FailAll();
  EXPECT_FALSE(CopyContents(*text, fresh));
  EXPECT_TRUE(CopyContents(*value, fresh));
}

TEST_F(CellKindsTest, AHugeValueEditsAsTextThatReadsBackTheSame) {
  // Written out in full this number has 301 digits before the point, more than the 255 characters
  // allowed below, so the editor needs a shorter form that still reads back as exactly the same
  // Real.
  const Real huge = 3.0L * 1e300L;
  const Cell* cell = Store(MakeOwned<ValueCell>(CellPos{1, 1}, false, huge));
  TextBuffer editor;
  cell->EditText(8, editor);
  const std::string text(editor.View());
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(std::strtold(text.c_str(), nullptr), huge);
  EXPECT_LE(cell->TextWidth(formats, false), 255);
}

TEST_F(CellKindsTest, TextKindsGiveNoCellWithoutMemory) {
  const TextBuffer source = Text("'some label");
  // The scope begins after the source text is made, so the refusals meet only the Make calls. The
  // value cell has no text to copy and fails for its own block.
  AllocFailureScope failures;
  failures.FailAll();
  EXPECT_EQ(TextCell::Make({1, 1}, source), nullptr);
  EXPECT_EQ(FormulaCell::Make({1, 1}, false, 0, source), nullptr);
  EXPECT_EQ(MakeOwned<ValueCell>(CellPos{1, 1}, false, 1), nullptr);
}

TEST_F(CellKindsTest, TextCellFailsWhenOnlyTheCellItselfCannotBeHad) {
  const TextBuffer source = Text("'some label");
  AllocFailureScope failures;
  failures.FailRequest(2);  // the text copy succeeds, the cell does not
  EXPECT_EQ(TextCell::Make({1, 1}, source), nullptr);
  // The refused request counts too: one for the text, one for the cell, and no further try.
  EXPECT_EQ(failures.requests(), 2u);
}

}  // namespace
}  // namespace quorex
