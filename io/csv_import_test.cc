/*
 * Checks how CSV text becomes cells: single fields through ImportField, whole texts through
 * ImportCsv, and a sheet written by WriteSheetCsv and imported into a second one. The fixture's
 * sheet receives the imports, and the tests then look at its cells, the result's counts and the
 * problem message. ImportCsv asks for an empty sheet, so the test that imports repeatedly zaps it
 * each time, and the round trip sets up a separate Spreadsheet with Init first.
 */
#include "io/csv_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/test_files.h"
#include "cells/cell.h"
#include "sheet/test_sheet.h"
#include "io/sheet_csv.h"

namespace quorex {
namespace {

class CsvImportTest : public SheetFixture {
 protected:
  // The cell text a block copy would hand on (label with its prefix, formula text).
  std::string TextOf(std::string_view name) {
    // The buffer is local, so its text is copied into a string before it goes.
    TextBuffer text;
    CellAt(name)->CopyText(text);
    return std::string(text.View());
  }
};

TEST_F(CsvImportTest, FieldsBecomeTheCellsEntryMakes) {
  // A field that parses as a formula loses its '=' (and the '+' in "=+A1"), and one without
  // references, "=2*3", is stored as the value 6. A field that fails to parse keeps all its bytes
  // as a label: "=A1*" gives "'=A1*". A field that already starts with the label prefix gets no
  // second one, so "'123" stays as it is.
  const struct {
    const char* field;
    CellKind kind;
    const char* text;  // label or formula text, or the repeat cell's edit text
    Real value;
  } cases[] = {
      {"12", CellKind::Value, "", 12},
      {"-0.5", CellKind::Value, "", -0.5L},
      {"+1.5E3", CellKind::Value, "", 1500},
      {"1,5", CellKind::Text, "'1,5", 0},
      {" 12", CellKind::Text, "' 12", 0},
      {"1e5000", CellKind::Text, "'1e5000", 0},
      {"hello world", CellKind::Text, "'hello world", 0},
      {"'123", CellKind::Text, "'123", 0},
      {"''q", CellKind::Text, "''q", 0},
      {"'", CellKind::Text, "'", 0},
      {"\\-", CellKind::Repeat, "\\-", 0},
      {"\\ab", CellKind::Text, "'\\ab", 0},
      {"=A1*2", CellKind::Formula, "A1*2", 0},
      {"=+A1", CellKind::Formula, "A1", 0},
      {"=2*3", CellKind::Value, "", 6},
      {"=A1*", CellKind::Text, "'=A1*", 0},
      {"=x", CellKind::Text, "'=x", 0},
      {"='q", CellKind::Text, "'='q", 0},
      {"=\\-", CellKind::Text, "'=\\-", 0},
      {"=", CellKind::Text, "'=", 0},
      {"A1+1", CellKind::Text, "'A1+1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    bool deleted = false;
    // B2 is emptied first, so a cell left by the case before cannot make this one pass.
    sheet.DeleteCell(At("B2"), deleted);
    ASSERT_EQ(ImportField(sheet, At("B2"), c.field), ImportStatus::Imported);
    const Cell* cell = CellAt("B2");
    EXPECT_EQ(cell->Kind(), c.kind);
    if (c.kind == CellKind::Value) {
      EXPECT_EQ(cell->Value(), c.value);
    } else if (c.kind == CellKind::Repeat) {
      // The table holds the edit text for repeat cells, so these go through EditText and not
      // TextOf.
      TextBuffer edit;
      cell->EditText(0, edit);
      EXPECT_EQ(edit.View(), c.text);
    } else {
      EXPECT_EQ(TextOf("B2"), c.text);
    }
  }
}

TEST_F(CsvImportTest, RecordsGoToRowsAndFieldsToColumns) {
  // The records have 2, 2, 0 and 2 fields with content, which makes the 6 cells. The empty line
  // still takes row 3, so "x,,,4" lands in row 4 with its last field in column D.
  const ImportResult result =
      ImportCsv("\xEF\xBB\xBFName,Amount\r\n\"Smith, J.\",\"1200\"\r\n\r\nx,,,4\r\n", sheet);
  ASSERT_TRUE(result.ok()) << ImportProblem(result);
  EXPECT_EQ(result.cells, 6u);
  EXPECT_EQ(TextOf("A1"), "'Name") << "the byte-order mark is not part of the text";
  EXPECT_EQ(TextOf("A2"), "'Smith, J.");
  EXPECT_EQ(CellAt("B2")->Kind(), CellKind::Value) << "a quoted number is a number";
  // Comparing the pointer shows that an empty field makes no cell at all, not even an empty label.
  EXPECT_EQ(CellAt("A3"), sharedEmptyCell);
  EXPECT_EQ(CellAt("D4")->Value(), 4);
  EXPECT_EQ(sheet.lastUsed, At("D4"));
}

TEST_F(CsvImportTest, NonLatinTextIsConvertedAndCounted) {
  const ImportResult result =
      ImportCsv("caf\xC3\xA9,\xCE\xB1\xCE\xB2\xCE\x93,\"line\nend\"", sheet);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(TextOf("A1"), "'caf\x82");
  EXPECT_EQ(TextOf("B1"), "'\xE0?\xE2") << "alpha and capital gamma have a form, beta has none";
  EXPECT_EQ(TextOf("C1"), "'line\nend");
  // The count is by character, not by byte: beta is two bytes of UTF-8 but one '?' and one
  // unmapped character.
  EXPECT_EQ(result.unmapped, 1u);
}

TEST_F(CsvImportTest, RefusesWhatASheetCannotHold) {
  // Each import into an empty sheet, as ImportCsv asks: a fault leaves the cells imported
  // before it.
  const auto importCsv = [&](const std::string& csv) {
    // EXPECT is needed here because a failed ASSERT returns without a value, which a lambda that
    // returns a result cannot do.
    EXPECT_TRUE(sheet.Zap());
    return ImportCsv(csv, sheet);
  };
  std::string manyRows;
  // Each line end is one empty record, so these use up all 65535 rows and whatever follows starts
  // at row 65536.
  for (int i = 0; i < 65535; ++i) manyRows += "\r\n";
  {
    const ImportResult result = importCsv(manyRows + "\r\n\r\n");
    EXPECT_TRUE(result.ok()) << "empty records past the last row hold nothing";
  }
  {
    const ImportResult result = importCsv(manyRows + "1\r\n");
    EXPECT_EQ(result.status, ImportStatus::TooManyRows);
    EXPECT_EQ(ImportProblem(result), "row 65536: a sheet has at most 65535 rows");
  }
  {
    // 65535 commas separate 65536 fields, so the "x" is the first content past the last column.
    const ImportResult result = importCsv(std::string(65535, ',') + "x");
    EXPECT_EQ(result.status, ImportStatus::TooManyColumns);
    EXPECT_EQ(ImportProblem(result), "row 1, column 65536: a sheet has at most 65535 columns");
  }
  {
    const ImportResult result = importCsv("a\r\n" + std::string(65520, 'x'));
    EXPECT_EQ(result.status, ImportStatus::TextTooLong);
    // Records count from 1, and "a" was the first.
    EXPECT_EQ(result.record, 2u);
  }
  {
    // This fault comes from reading the text rather than from filling the sheet, so the message
    // names a line and not a row.
    const ImportResult result = importCsv("a\r\n\"b");
    EXPECT_EQ(ImportProblem(result), "line 2: a quoted field is not closed");
  }
}

// Every cell a user can make, written with --formulas and read back, is the same cell: the
// numbers bit for bit, the labels (also those that look like something else), the repeat
// cells and the formulas that parse.
TEST_F(CsvImportTest, FormulasCsvRoundTripKeepsEveryCell) {
  // Some values, such as 2^-16000, are too small for a double, so a writer or reader that went
  // through one would lose them. The labels hold commas, quotes, line ends and texts that would
  // read as numbers or formulas without their prefix.
  const char* entries[] = {
      "1200",     "-350.25",   "1/3",      "-1/3",         "2^0.5",
      "-0",       "1e300*1e4", "2^-16000", "-7/9*1e-4000", "'123",
      "'=x",      "''q",       "'-5",      "'1e5",         "'",
      "'\\-",     "' lead",    "'a,b\"c",  "'two\nlines",  "'caf\x82 \xC4\xB3",
      "\\-",      "\\=",       "\\\xB1",   "A1*2",         "@SQRT(A1)+B1..B3",
      "A1:B2-C1", "'ERRORS",   "1/0",
  };
  int column = 1;
  for (const char* entry : entries) {
    TextBuffer text;
    ASSERT_TRUE(text.Assign(entry));
    // The entries stand in row 3, so the two empty rows above must survive the trip too, or the
    // cells come back in the wrong place. After the loop, column is one past the last entry, which
    // bounds the comparing loop below.
    const CellPos pos{static_cast<uint16_t>(column++), 3};
    ASSERT_TRUE(sheet.EnterText(pos, text).changed) << entry;
  }
  StringSink sink;
  ASSERT_TRUE(WriteSheetCsv(sheet, sink, CsvContents::Formulas));

  Spreadsheet back;
  ASSERT_TRUE(back.Init());
  ASSERT_TRUE(ImportCsv(sink.bytes, back).ok());
  for (uint16_t col = 1; col < column; ++col) {
    const CellPos pos{col, 3};
    const Cell* a = sheet.cells().CellAt(pos);
    const Cell* b = back.cells().CellAt(pos);
    // Columns start at 1 and the array at 0.
    SCOPED_TRACE(entries[col - 1]);
    if (a->HasError()) {
      EXPECT_EQ(b->Kind(), CellKind::Text) << "an error value is written as ERROR";
      continue;
    }
    ASSERT_EQ(a->Kind(), b->Kind());
    const Real va = a->Value();
    const Real vb = b->Value();
    // The bytes are compared because == takes -0 and 0 as equal.
    EXPECT_EQ(std::memcmp(&va, &vb, 10), 0);
    TextBuffer ta;
    TextBuffer tb;
    a->EditText(0, ta);
    b->EditText(0, tb);
    // For a number the bytes above decide, and its edit text is not compared.
    if (a->Kind() != CellKind::Value) {
      EXPECT_EQ(ta.View(), tb.View());
    }
  }
}

}  // namespace
}  // namespace quorex
