// The xlsx and ods readers on workbooks made on this machine by two other spreadsheet
// programs from io/testdata/peer_source.csv, and on damaged ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/test_files.h"
#include "cells/cell.h"
#include "io/sheet_csv.h"
#include "io/sheet_formats.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

// The environment variable takes precedence over the path compiled in through __FILE__, which need
// not exist where the test runs.
fs::path TestData(std::string_view name) {
  const char* root = std::getenv("QUOREX_SOURCE_DIR");
  const fs::path base = root != nullptr ? fs::path(root) / "io" : fs::path(__FILE__).parent_path();
  return base / "testdata" / name;
}

class WorkbookReadersTest : public SheetFixture {
 protected:
  WorkbookReadersTest() { RegisterCellKinds(); }
  // Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value.
  static std::string Csv(Spreadsheet& s, CsvContents contents) {
    StringSink sink;
    EXPECT_TRUE(WriteSheetCsv(s, sink, contents));
    return sink.bytes;
  }
  ScratchDir dir;
};

TEST_F(WorkbookReadersTest, PeerWorkbooksLoadWithTheirValuesAndFormulas) {
  // Total is 1200 - 350.25 = 849.75 and its rate 849.75 * 0.5 = 424.875. The comparison under Rate
  // gives the truth value 1, and 122675.0625 is -350.25 squared.
  const std::string values =
      "Item,Amount,Rate\r\nRent,1200,0.5\r\nFood,-350.25,2\r\nTotal,849.75,424.875\r\n"
      "Avg,424.875,0.67\r\nText,hello world,1\r\nDate,45366,122675.0625\r\n";
  // The rounded 0.67 and the square 122675.0625 appear as plain numbers here: they are the two
  // formulas that load.lost counts below.
  const std::string formulas =
      "Item,Amount,Rate\r\nRent,1200,0.5\r\nFood,-350.25,2\r\n"
      "Total,=@SUM(B2..B3),=B4*C2\r\nAvg,=@AVERAGE(B2..B3),0.67\r\n"
      "Text,hello world,=B2>1000\r\nDate,45366,122675.0625\r\n";
  for (const char* name : {"made_by_lo.xlsx", "made_by_lo.ods", "made_by_gn.xlsx",
                           "made_by_gn.ods"}) {
    SCOPED_TRACE(name);
    Spreadsheet loaded;
    const FileLoad load = ReadSheetFile(loaded, TestData(name).string());
    ASSERT_EQ(load.result.status, LoadStatus::Loaded);
    EXPECT_FALSE(load.result.damaged());
    EXPECT_EQ(load.format, std::string_view(name).ends_with("ods") ? FileFormat::Ods
                                                                    : FileFormat::Xlsx);
    EXPECT_EQ(load.sheetNames.size(), 1u);
    // ROUND (ties) and the power (negative bases) have no counterpart: their values stay.
    EXPECT_EQ(load.lost, "2 formulas kept as values");
    EXPECT_EQ(Csv(loaded, CsvContents::Values), values);
    EXPECT_EQ(Csv(loaded, CsvContents::Formulas), formulas);
    // A load without damage leaves nothing to save, unlike the damaged one in the next test.
    EXPECT_FALSE(loaded.changed);
  }
}

TEST_F(WorkbookReadersTest, ADamagedContainerKeepsWhatWasReadAndSaysSo) {
  const std::string whole = ReadFile(TestData("made_by_lo.xlsx"));
  // Cut short: the directory at the end is gone, so nothing can be found.
  for (const std::size_t keep : {whole.size() / 2, whole.size() - 30, std::size_t{40}}) {
    Spreadsheet loaded;
    const FileLoad load = ReadSheetBytes(loaded, whole.substr(0, keep), "cut.xlsx");
    EXPECT_TRUE(load.result.status == LoadStatus::NotSheet || load.result.damaged()) << keep;
    EXPECT_TRUE(loaded.fileName.empty()) << keep;
  }
  // Bytes of an entry changed: its checksum fails, the part read stays, the sheet is damaged.
  std::string flipped = ReadFile(TestData("made_by_gn.ods"));
  const std::size_t content = flipped.find("content.xml");
  ASSERT_NE(content, std::string::npos);
  // Starting 60 bytes after the name begins leaves the name itself intact. XOR with a value other
  // than zero makes sure that each byte touched really differs.
  for (std::size_t i = content + 60; i < content + 200 && i < flipped.size(); ++i) flipped[i] ^= 0x5A;
  Spreadsheet loaded;
  const FileLoad load = ReadSheetBytes(loaded, flipped, "flipped.ods");
  // Either outcome is accepted: the changed bytes may still let some content through, or leave
  // nothing that can be loaded. A sheet that does load must be marked as changed and carry no file
  // name.
  if (load.result.status == LoadStatus::Loaded) {
    EXPECT_EQ(load.result.damage, LoadDamage::CutShort);
    EXPECT_TRUE(loaded.fileName.empty());
    EXPECT_TRUE(loaded.changed);
  } else {
    EXPECT_EQ(load.result.status, LoadStatus::NotSheet);
  }
}

TEST_F(WorkbookReadersTest, WrittenWorkbooksReadBackWithFormulasWidthsAndFormats) {
  ASSERT_TRUE(Enter("A1", "1234.5"));
  ASSERT_TRUE(Enter("A2", "2"));
  // Byte 0x82 is e acute in code page 437 and must come back as UTF-8 C3 A9 in the CSV. The
  // ampersand and angle brackets test the escaping in XML.
  ASSERT_TRUE(Enter("B1", "'caf\x82 & <b>"));
  ASSERT_TRUE(Enter("B2", "@SUM(A1..A2)"));
  ASSERT_TRUE(Enter("B3", "A1..A2*2"));
  // 1234.5 is a tie, which rounds to the even 1234 here, where a spreadsheet that rounds ties away
  // from zero would give 1235. So the formula is expected back as the value 1234.
  ASSERT_TRUE(Enter("C1", "@ROUND(A1)"));
  ASSERT_TRUE(Enter("E7", "+B2-1"));
  const CellFormat money = CellFormat::Of(2, JustifyRight, true, true);
  ASSERT_TRUE(sheet.SetFormat(Block{{1, 1}, {1, 2}}, money));
  ASSERT_TRUE(sheet.LoadColumnWidth(2, 20));
  // The writers store each formula's value beside it, so the values must be up to date before
  // writing.
  sheet.Recalc(false, RecordMessage);
  const std::string values = Csv(sheet, CsvContents::Values);
  for (const FileFormat format : {FileFormat::Xlsx, FileFormat::Ods}) {
    SCOPED_TRACE(FormatName(format));
    const std::string name = (dir.path() / "out").string();
    std::string lost;
    // Both formats go to the same name, hence Replace. The name has no extension to hint at the
    // format that the load must report.
    ASSERT_TRUE(WriteSheetFile(sheet, name, format, WriteMode::Replace, &lost).ok());
    EXPECT_EQ(lost, "1 formula saved as a value");  // @ROUND: ties go to even here
    Spreadsheet back;
    const FileLoad load = ReadSheetFile(back, name);
    ASSERT_EQ(load.result.status, LoadStatus::Loaded);
    EXPECT_FALSE(load.result.damaged());
    EXPECT_EQ(load.format, format);
    EXPECT_EQ(Csv(back, CsvContents::Values), values);
    // E7 is the last cell used, so the CSV has seven rows of five fields. A bare range in a
    // calculation comes back as its sum, and the leading plus of E7 is gone.
    EXPECT_EQ(Csv(back, CsvContents::Formulas),
              "1234.5,caf\xc3\xa9 & <b>,1234,,\r\n2,=@SUM(A1..A2),,,\r\n,=@SUM(A1..A2)*2,,,\r\n"
              ",,,,\r\n,,,,\r\n,,,,\r\n,,,,=B2-1\r\n");
    EXPECT_EQ(back.ColumnWidth(2), 20);
    EXPECT_EQ(back.ColumnWidth(1), 10);
    EXPECT_EQ(back.formats().FormatAt({1, 1}), money);
    EXPECT_EQ(back.formats().FormatAt({1, 2}), money);
    // B2 was given no format, so the round trip must not invent one.
    EXPECT_FALSE(back.formats().FormatAt({2, 2}).has_value());
  }
}

}  // namespace
}  // namespace quorex
