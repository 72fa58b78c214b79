// Recalculation with compiled formulas against recalculation from the texts: the same sheets,
// the same changes, and every result the same to the last bit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/real10.h"
#include "formula/reference_shift.h"
#include "sheet/test_sheet.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

constexpr int Columns = 5;
constexpr int Rows = 6;

std::string Name(int col, int row) {
  return ColumnLetters(static_cast<uint16_t>(col)) + RowText(static_cast<uint16_t>(row));
}

// Random formula texts over the small sheet: every operator, parentheses, numbers in every form
// the scanner reads (some that do not convert), references in both cases, blocks in their three
// shapes (some out of order), the ten functions in and out of their ranges, and now and then a
// text that does not parse at all.
class FormulaMaker {
 public:
  explicit FormulaMaker(uint32_t seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  // The position the formula being made goes to: a third of its references name the cell just
  // before it in the order of a pass, which the pass has just computed.
  int col = 1;
  int row = 1;

  std::string Reference() {
    std::string name = Name(1 + Below(Columns + 1), 1 + Below(Rows + 1));
    if (Below(3) == 0) {
      name = col > 1 ? Name(col - 1, row) : row > 1 ? Name(Columns, row - 1) : name;
    }
    if (Below(4) == 0) {
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return name;
  }

  std::string Number() {
    static const char* const numbers[] = {
        "0",
        "1",
        "2",
        "3",
        "10",
        "0.5",
        ".5",
        "1.5E2",
        "1e+2",
        "3.E-4",
        "2.5",
        "7",
        "65535",
        "32768",
        "100000",
        "0.1",
        "1E9",
        "1E-5000",
        "123456789012345678901",
    };
    // Now and then one that does not convert or overflows somewhere.
    static const char* const odd[] = {"1.2.3", "1E5000", "1E", "2E9", "1E2466"};
    if (Below(10) == 0) return odd[Below(static_cast<int>(std::size(odd)))];
    return numbers[Below(static_cast<int>(std::size(numbers)))];
  }

  std::string Block() {
    int c1 = 1 + Below(Columns), r1 = 1 + Below(Rows);
    int c2 = c1, r2 = r1;
    switch (Below(3)) {
      case 0:  // one row
        c2 = c1 + Below(Columns - c1 + 1);
        break;
      case 1:  // one column
        r2 = r1 + Below(Rows - r1 + 1);
        break;
      default:  // a rectangle
        c2 = c1 + Below(Columns - c1 + 1);
        r2 = r1 + Below(Rows - r1 + 1);
        break;
    }
    if (Below(12) == 0) std::swap(c1 == c2 ? r1 : c1, c1 == c2 ? r2 : c2);  // out of order
    return Name(c1, r1) + (Below(2) == 0 ? ".." : ":") + Name(c2, r2);
  }

  std::string Primary(int depth) {
    static const char* const functions[] = {"@ABS",   "@ATAN", "@COS",  "@EXP", "@LN",
                                            "@ROUND", "@SIN",  "@SQRT", "@SQR", "@trunc"};
    switch (depth <= 0 ? Below(4) : Below(7)) {
      case 0:
        return Number();
      case 1:
      case 2:
        return Reference();
      case 3:
        return Block();
      case 4:
        return "(" + Expression(depth - 1) + ")";
      default:
        return std::string(functions[Below(10)]) + "(" + Expression(depth - 1) + ")";
    }
  }

  std::string Factor(int depth) {
    std::string base = Below(6) == 0 ? "-" + Primary(depth) : Primary(depth);
    if (Below(8) == 0) base += "^" + Primary(depth - 1);
    return base;
  }

  std::string Expression(int depth) {
    static const char operators[] = {'+', '-', '*', '/', '+', '-', '*', '^'};
    std::string text = Factor(depth);
    const int more = Below(4);
    for (int i = 0; i < more; ++i) {
      text += operators[Below(8)];
      text += Factor(depth - 1);
    }
    return text;
  }

  std::string Formula() {
    std::string text = Expression(2);
    if (Below(20) == 0)
      text.insert(static_cast<std::size_t>(Below(static_cast<int>(text.size()))), ")");
    return text;
  }

 private:
  std::mt19937 random_;
};

// The same cells in two sheets: one recalculates with compiled forms, the other from the texts.
class CompiledRecalcTest : public SheetFixture {
 public:
  CompiledRecalcTest() {
    EXPECT_TRUE(textSheet.Init());
    SpreadsheetTestPeer(textSheet).compiled().enabled = false;
  }

  // Stores the same cell in both sheets; a formula text is stored as it is, parsed or not.
  void Store(CellKind kind, int col, int row, bool error, Real value, const std::string& text) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Assign(text));
    const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
    for (Spreadsheet* s : {&sheet, &textSheet}) {
      bool deleted = false;
      s->DeleteCell(pos, deleted);
      ASSERT_TRUE(s->StoreCell(kind, pos, error, value, buffer));
    }
  }
  void Delete(int col, int row) {
    for (Spreadsheet* s : {&sheet, &textSheet}) {
      bool deleted = false;
      s->DeleteCell(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)}, deleted);
    }
  }
  void Formula(int col, int row, const std::string& text) {
    Store(CellKind::Formula, col, row, false, 0, text);
  }

  // A random cell of any kind at a random place.
  void StoreRandomCell(FormulaMaker& maker) {
    const int col = 1 + maker.Below(Columns), row = 1 + maker.Below(Rows);
    static const Real numbers[] = {0, -0.0L, 1, -2, 0.5L, 1E300L, 3, 1E4000L, 7, 0.1L, 12};
    const int choice = maker.Below(40);
    if (choice < 14) {
      Store(CellKind::Value, col, row, false, numbers[maker.Below(11)], "");
    } else if (choice < 15) {
      Store(CellKind::Value, col, row, true, 0, "");  // an error value
    } else if (choice < 16) {
      Store(CellKind::Text, col, row, false, 0, "'label");
    } else if (choice < 17) {
      Store(CellKind::Repeat, col, row, false, 0, "\\-");
    } else if (choice < 20) {
      Delete(col, row);
    } else {
      maker.col = col;
      maker.row = row;
      Formula(col, row, maker.Formula());
    }
  }

  // Recalculates both sheets and compares every position: kind, error flag and the 10-byte form
  // of the value.
  int values = 0;  // formula results compared that were numbers
  int errors = 0;  // and that were error values
  void PassAndCompare(const std::string& context) {
    sheet.Recalc(false, RecordMessage);
    textSheet.Recalc(false, RecordMessage);
    for (int row = 1; row <= Rows + 1; ++row) {
      for (int col = 1; col <= Columns + 1; ++col) {
        const CellPos pos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
        const Cell* a = sheet.cells().CellAt(pos);
        const Cell* b = textSheet.cells().CellAt(pos);
        ASSERT_EQ(a->Kind(), b->Kind()) << context;
        if (!a->IsFormula()) continue;
        uint8_t bytesA[10], bytesB[10];
        EncodeReal(a->Value(), bytesA);
        EncodeReal(b->Value(), bytesB);
        ASSERT_EQ(a->HasError(), b->HasError())
            << context << " at " << Name(col, row) << ": "
            << static_cast<const FormulaCell*>(b)->FormulaText().AsString();
        (b->HasError() ? errors : values) += 1;
        ASSERT_EQ(std::string(bytesA, bytesA + 10), std::string(bytesB, bytesB + 10))
            << context << " at " << Name(col, row) << ": "
            << static_cast<const FormulaCell*>(b)->FormulaText().AsString();
      }
    }
  }

  // True when the cell at the position holds a compiled form.
  bool Compiled(int col, int row) {
    const Cell* cell =
        sheet.cells().CellAt(CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)});
    return cell->IsFormula() &&
           static_cast<bool>(static_cast<const FormulaCell*>(cell)->Compiled());
  }

  // Both sheets, for the changes made to each.
  std::vector<Spreadsheet*> Both() { return {&sheet, &textSheet}; }

  Spreadsheet textSheet;
};

TEST_F(CompiledRecalcTest, RandomFormulasGiveTheTextsResultsPassAfterPass) {
  FormulaMaker maker(20261224);
  for (int round = 0; round < 150; ++round) {
    for (int i = 0; i < Columns * Rows; ++i) StoreRandomCell(maker);
    for (int pass = 0; pass < 6; ++pass) {
      PassAndCompare("round " + std::to_string(round) + " pass " + std::to_string(pass));
      if (HasFatalFailure()) return;
      // Cells changed between passes: the forms' references must follow.
      for (int i = maker.Below(4); i > 0; --i) StoreRandomCell(maker);
    }
  }
  // Enough of both kinds of result to matter.
  EXPECT_GT(values, 1000);
  EXPECT_GT(errors, 1000);
}

// Each sum sees this pass's results for the positions before it and the last pass's for itself
// and those after: the block-sum measurement's sheet in small, with a large block and a small one.
TEST_F(CompiledRecalcTest, BlockSumsThatHoldTheFormulaItselfAndLaterOnes) {
  for (int col = 1; col <= Columns; ++col) Store(CellKind::Value, col, 1, false, col * 0.1L, "");
  for (int row = 2; row <= Rows; ++row) {
    Formula(1, row, "@SQRT(A1..CRXO65535)");
    Formula(2, row, "A1..E6/3");
    Formula(3, row, "A1:" + Name(Columns, Rows) + "+" + Name(2, row));
  }
  for (int pass = 0; pass < 4; ++pass) {
    PassAndCompare("pass " + std::to_string(pass));
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(Compiled(1, 2));
  EXPECT_TRUE(Compiled(3, Rows));
}

// Every way a formula's text or the cells it reads change gives the results of a fresh parse.
TEST_F(CompiledRecalcTest, EveryChangeGivesTheResultsOfAFreshParse) {
  struct Case {
    const char* what;
    void (*change)(CompiledRecalcTest& t);
  };
  const Case cases[] = {
      {"edit a formula", [](CompiledRecalcTest& t) { t.Formula(2, 2, "A1*3"); }},
      {"shift a formula's references in place",
       [](CompiledRecalcTest& t) {
         for (Spreadsheet* s : t.Both()) {
           Cell* cell = SpreadsheetTestPeer(*s).cells().CellAt(CellPos{2, 2});
           ASSERT_TRUE(ShiftRows(*static_cast<FormulaCell*>(cell), 1, MaxColumns, MaxRows));
         }
       }},
      {"copy a block of formulas",
       [](CompiledRecalcTest& t) {
         CellContents contents;
         for (Spreadsheet* s : t.Both()) {
           for (uint16_t row = 2; row <= 4; ++row) {
             s->CopyCellFrom(*s, CellPos{2, row}, CellPos{3, row}, false, false, contents);
           }
         }
       }},
      {"store a number where a referenced cell was empty",
       [](CompiledRecalcTest& t) { t.Store(CellKind::Value, 1, 5, false, 40, ""); }},
      {"delete a referenced cell", [](CompiledRecalcTest& t) { t.Delete(1, 1); }},
      {"replace a referenced formula by a label",
       [](CompiledRecalcTest& t) { t.Store(CellKind::Text, 2, 2, false, 0, "'gone"); }},
      {"replace a referenced label by a formula",
       [](CompiledRecalcTest& t) { t.Formula(4, 1, "A1+1"); }},
      {"load a sheet into the window",
       [](CompiledRecalcTest& t) {
         for (Spreadsheet* s : t.Both()) {
           s->Done();
           ASSERT_TRUE(s->Init());
           const char* const texts[] = {"A2+1", "B3*2", "A1..B3", "D1+A2"};
           for (uint16_t i = 0; i < 4; ++i) {
             TextBuffer text;
             ASSERT_TRUE(text.Assign(texts[i]));
             Owned<Cell> cell = MakeOwned<FormulaCell>(
                 CellPos{static_cast<uint16_t>(1 + i % 2), static_cast<uint16_t>(1 + i)}, false, 0,
                 std::move(text));
             ASSERT_TRUE(SpreadsheetTestPeer(*s).cells().AddCell(cell));
             s->UpdateExtent(CellPos{2, 4});
           }
           s->RebuildOverflow();
         }
       }},
  };
  for (const Case& c : cases) {
    for (Spreadsheet* s : {&sheet, &textSheet}) {
      s->Done();
      ASSERT_TRUE(s->Init());
    }
    SpreadsheetTestPeer(textSheet).compiled().enabled = false;
    Store(CellKind::Value, 1, 1, false, 2, "");
    Formula(2, 2, "A1+A5");        // A5 empty
    Formula(2, 3, "B2*2+A1..A5");  // reads the formula above
    Formula(2, 4, "B3+B2-D1");     // D1 a label
    Store(CellKind::Text, 4, 1, false, 0, "'label");
    Formula(3, 5, "B2..B4+C2");
    PassAndCompare(std::string(c.what) + ", before");
    ASSERT_TRUE(Compiled(2, 3)) << c.what;
    c.change(*this);
    if (HasFatalFailure()) return;
    for (int pass = 0; pass < 2; ++pass) {
      PassAndCompare(std::string(c.what) + ", pass " + std::to_string(pass));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(CompiledRecalcTest, TextThatNoLongerParsesIsNeverCompiled) {
  Formula(1, 1, "B1+(");
  Formula(1, 2, "A1..");
  for (int pass = 0; pass < 2; ++pass) {
    Messages().clear();
    PassAndCompare("pass " + std::to_string(pass));
    // Both passes show the syntax message once, and the cells stay error values.
    EXPECT_EQ(Messages().size(), 2u);  // one for each sheet
    EXPECT_FALSE(Compiled(1, 1));
    EXPECT_FALSE(Compiled(1, 2));
    EXPECT_TRUE(CellAt("A1")->HasError());
  }
}

TEST_F(CompiledRecalcTest, WithoutMemoryForTheFormsTheTextsAreParsedAndNothingIsShown) {
  Store(CellKind::Value, 1, 1, false, 4, "");
  Formula(1, 2, "A1*2+1");
  Formula(1, 3, "A2+@SQRT(A1)");
  int failures = 0;
  const AllocFailHandler old = SetAllocFailHandler(nullptr);
  {
    AllocFailureScope scope;
    scope.FailRequest(1);  // the first form asked for: the pass goes on from the text
    sheet.Recalc(true, RecordMessage);
    failures = static_cast<int>(scope.failures());
  }
  SetAllocFailHandler(old);
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(Messages().empty());  // no message
  EXPECT_FALSE(Compiled(1, 2));
  EXPECT_TRUE(Compiled(1, 3));
  EXPECT_EQ(CellAt("A2")->Value(), 9);
  EXPECT_EQ(CellAt("A3")->Value(), 11);
  PassAndCompare("after");
  EXPECT_TRUE(Compiled(1, 2));  // made at the next pass
}

}  // namespace
}  // namespace quorex
