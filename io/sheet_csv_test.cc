#include "io/sheet_csv.h"

#include <gtest/gtest.h>

#include <string>

#include "base/test_files.h"
#include "cells/cell.h"
#include "io/native_file.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

class SheetCsvTest : public SheetFixture {
 protected:
  SheetCsvTest() { RegisterCellKinds(); }  // for the file's objects
  void Enter(CellPos pos, const std::string& entry) {
    TextBuffer text;
    ASSERT_TRUE(text.Assign(entry));
    ASSERT_TRUE(sheet.EnterText(pos, text).changed) << entry;
  }
  static std::string Csv(const Spreadsheet& s, CsvContents contents) {
    StringSink sink;
    EXPECT_TRUE(WriteSheetCsv(s, sink, contents));
    return sink.bytes;
  }
};

// A sheet read from a file and never shown is written in the order its reader placed the cells
// (rows outer, columns inner); a sheet built by entries, from its table. Both give the same
// records: empty rows and gaps, quoted labels, formula results and texts.
TEST_F(SheetCsvTest, ALoadedSheetWritesTheCsvOfTheSheetItWas) {
  // Enough cells for the reader to place them by position, in rows with gaps and an empty row.
  for (uint16_t row = 1; row <= 200; ++row) {
    if (row % 7 == 3) continue;
    Enter({1, row}, std::to_string(row) + ".25");
    Enter({3, row}, "+A" + std::to_string(row) + "*2");
    if (row % 5 == 0) Enter({6, row}, "'a, \"quoted\" label");
    if (row % 11 == 0) Enter({2, row}, "\\=");
  }
  sheet.Recalc(false, ShowNoError);
  ScratchDir dir;
  const std::string path = (dir.path() / "sheet.qxs").string();
  ASSERT_TRUE(WriteNativeFile(sheet, path).ok());
  for (const CsvContents contents : {CsvContents::Values, CsvContents::Formulas}) {
    Spreadsheet loaded;
    loaded.keepsSpans = false;  // as the tool reads it
    loaded.SetCompilesFormulas(false);
    ASSERT_EQ(ReadNativeFile(loaded, path).status, LoadStatus::Loaded);
    ASSERT_TRUE(loaded.cells().PlacementStands());
    const std::string csv = Csv(loaded, contents);
    EXPECT_EQ(csv, Csv(sheet, contents));
    const std::string start =
        contents == CsvContents::Values ? "1.25,,2.5,,,\r\n2.25,,4.5" : "1.25,,=A1*2,,,\r\n2.25";
    EXPECT_EQ(csv.substr(0, start.size()), start);
  }
}

}  // namespace
}  // namespace quorex
