/*
 * Round-trips small files through the read and write entry points in a scratch directory and
 * compares the results byte for byte. The loading tests put literal bytes in a file, read it into
 * a fresh Spreadsheet and check the status, the detected format and the cells, which the fixture
 * renders as one comma-separated string. The writing tests fill the fixture's own sheet instead,
 * save it and compare the file's bytes. A name's extension matters only when a format to write is
 * chosen, so several input files carry one that does not match their content.
 */
#include "io/sheet_formats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/test_files.h"
#include "cells/cell.h"
#include "io/native_file.h"
#include "io/sheet_csv.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

class SheetFormatsTest : public SheetFixture {
 protected:
  // Runs before any test body, so the cell kinds are registered by the time a test enters or loads
  // a cell.
  SheetFormatsTest() { RegisterCellKinds(); }

  std::string Path(std::string_view name) { return (dir.path() / name).string(); }
  void Put(std::string_view name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next line reads it. Opening truncates, so a name can be reused. Binary mode
    // leaves line ends as given.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // The sheet's values as CSV (comma, CR LF): numbers as numbers, labels as texts.
  static std::string Values(Spreadsheet& s) {
    StringSink sink;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(WriteSheetCsv(s, sink, CsvContents::Values));
    return sink.bytes;
  }

  ScratchDir dir;
};

TEST_F(SheetFormatsTest, DelimitedTextsOfEveryDialectLoad) {
  const std::string longField(70000, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::string values;  // the sheet as comma CSV
    FileFormat format;
  };
  // The expected values always use a comma between fields and a point for decimals, whatever the
  // input used: "1,5;-2,25" is two fields under a semicolon and comes out as "1.5,-2.25", while
  // "1,5" in a comma file stays two numbers. Rows are padded to the widest one, so "1" in a
  // three-column file gives "1,," and an empty line between two-column rows gives ",". "=A2*2"
  // above 21 must give 42, which needs a recalculation once the later row is in.
  const std::vector<Case> cases = {
      {"commas", "a,b\n1,2\n", "a,b\r\n1,2\r\n", FileFormat::Csv},
      {"semicolons and decimal commas", "x;y\n1,5;-2,25\n", "x,y\r\n1.5,-2.25\r\n", FileFormat::Csv},
      {"tabs", "x\ty\n3\t4\n", "x,y\r\n3,4\r\n", FileFormat::Tsv},
      {"tabs and a decimal comma", "x\t0,5\n", "x,0.5\r\n", FileFormat::Tsv},
      {"bars", "p|q\n7|8\n", "p,q\r\n7,8\r\n", FileFormat::Csv},
      {"quotes, a doubled quote, a quoted delimiter and line end",
       "\"a,b\",\"say \"\"hi\"\"\"\n\"two\nlines\",5\n",
       "\"a,b\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",5\r\n", FileFormat::Csv},
      {"CRLF", "a,b\r\n1,2\r\n", "a,b\r\n1,2\r\n", FileFormat::Csv},
      {"a byte-order mark", "\xEF\xBB\xBF" "a,b\n", "a,b\r\n", FileFormat::Csv},
      {"empty lines", "a,b\n\n1,2\n", "a,b\r\n,\r\n1,2\r\n", FileFormat::Csv},
      {"ragged rows", "a,b,c\n1\n2,3\n", "a,b,c\r\n1,,\r\n2,3,\r\n", FileFormat::Csv},
      {"a decimal comma in a comma file is two fields", "1,5\n", "1,5\r\n", FileFormat::Csv},
      {"formulas and a label mark", "1,2,=A1+B1,'7\n", "1,2,3,7\r\n", FileFormat::Csv},
      {"a formula reading a later row", "=A2*2\n21\n", "42\r\n21\r\n", FileFormat::Csv},
      {"empty", "", "", FileFormat::Csv},
  };
  for (const Case& c : cases) {
    // Every case goes through the same name, whose extension says nothing about the delimiter, so
    // the detected format can come only from the bytes. The sheet is new each time, so no cell
    // carries over.
    Put("in.txt", c.text);
    Spreadsheet loaded;
    const FileLoad load = ReadSheetFile(loaded, Path("in.txt"));
    EXPECT_EQ(load.result.status, LoadStatus::Loaded) << c.what;
    EXPECT_FALSE(load.result.damaged()) << c.what;
    EXPECT_EQ(load.format, c.format) << c.what;
    EXPECT_EQ(Values(loaded), c.values) << c.what;
    EXPECT_EQ(loaded.fileName, Path("in.txt")) << c.what;
    EXPECT_FALSE(loaded.changed) << c.what;
  }
  // A field longer than a cell's text may be: the rows before it load, the file is damaged.
  Put("long.csv", "a,b\n" + longField + "\n");
  Spreadsheet loaded;
  const FileLoad load = ReadSheetFile(loaded, Path("long.csv"));
  EXPECT_EQ(load.result.damage, LoadDamage::TextTooLong);
  // Only the row before the long field is left. The two checks below tell a partial load from a
  // whole one: the sheet gets no file name and counts as changed.
  EXPECT_EQ(Values(loaded), "a,b\r\n");
  EXPECT_TRUE(loaded.fileName.empty());
  EXPECT_TRUE(loaded.changed);
}

TEST_F(SheetFormatsTest, ContentNotNameDecidesTheFormat) {
  // A native file named .csv is read as the native file it is.
  ASSERT_TRUE(sheet.Init());
  ASSERT_TRUE(Enter("A1", "12"));
  ASSERT_TRUE(WriteNativeFile(sheet, Path("native.csv")).ok());
  Spreadsheet native;
  FileLoad load = ReadSheetFile(native, Path("native.csv"));
  EXPECT_EQ(load.result.status, LoadStatus::Loaded);
  EXPECT_EQ(load.format, FileFormat::Native);
  EXPECT_EQ(Values(native), "12\r\n");

  // Bytes with a NUL, and a zip that holds no workbook, are no sheet.
  for (const std::string& bytes : {std::string("\x01\x02\0\x03", 4),
                                   std::string("PK\x03\x04 not really a zip")}) {
    // The first text is built with its length, 4, because a plain literal would end at the NUL.
    // The second begins with a zip signature but has no container behind it; it must not fall back
    // to being read as text.
    Put("other.csv", bytes);
    Spreadsheet other;
    load = ReadSheetFile(other, Path("other.csv"));
    EXPECT_EQ(load.result.status, LoadStatus::NotSheet);
    EXPECT_TRUE(other.fileName.empty());
    EXPECT_EQ(other.cells().Count(), 0);
  }
  // A missing file and a directory cannot be opened.
  fs::create_directory(Path("folder"));
  for (const char* name : {"missing.csv", "folder"}) {
    Spreadsheet none;
    EXPECT_EQ(ReadSheetFile(none, Path(name)).result.status, LoadStatus::CannotOpen) << name;
  }
  // Text without a name: standard input.
  Spreadsheet piped;
  load = ReadSheetBytes(piped, "a;1,5\n", "");
  EXPECT_EQ(load.format, FileFormat::Csv);
  EXPECT_EQ(Values(piped), "a,1.5\r\n");
}

TEST_F(SheetFormatsTest, ABadQuoteKeepsTheRowsBeforeIt) {
  // The quote that opens the third row is never closed, so it takes in the line end and the whole
  // of "4,5" up to the end of the file. Only the two rows before it survive.
  Put("bad.csv", "a,b\n1,2\n\"open,3\n4,5\n");
  Spreadsheet loaded;
  const FileLoad load = ReadSheetFile(loaded, Path("bad.csv"));
  // A damaged file still has the status Loaded, so a caller must look at the damage as well as the
  // status.
  EXPECT_EQ(load.result.status, LoadStatus::Loaded);
  EXPECT_EQ(load.result.damage, LoadDamage::BadEntries);
  EXPECT_EQ(Values(loaded), "a,b\r\n1,2\r\n");
  EXPECT_TRUE(loaded.fileName.empty());
  EXPECT_TRUE(loaded.changed);
}

TEST_F(SheetFormatsTest, NamesChooseTheFormatToWrite) {
  // Only the last extension of the last path component counts: "dir.csv/plain" and "e.csv.bak" are
  // native. A name that is nothing but ".csv" has no extension and is native too.
  const struct {
    const char* name;
    FileFormat format;
  } cases[] = {
      {"a.csv", FileFormat::Csv},       {"A.CSV", FileFormat::Csv},
      {"dir.x/b.tsv", FileFormat::Tsv}, {"c.xlsx", FileFormat::Xlsx},
      {"d.Ods", FileFormat::Ods},       {"budget.qxs", FileFormat::Native},
      {"plain", FileFormat::Native},    {".csv", FileFormat::Native},
      {"dir.csv/plain", FileFormat::Native}, {"e.csv.bak", FileFormat::Native},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatForName(c.name), c.format) << c.name;
  EXPECT_FALSE(FormatKeepsWholeSheet(FileFormat::Csv));
  EXPECT_FALSE(FormatKeepsWholeSheet(FileFormat::Tsv));
  EXPECT_TRUE(FormatKeepsWholeSheet(FileFormat::Native));
}

TEST_F(SheetFormatsTest, CsvAndTsvWriteValuesThroughTheNeverHarmWriter) {
  ASSERT_TRUE(Enter("A1", "'a b"));
  ASSERT_TRUE(Enter("B1", "2"));
  ASSERT_TRUE(Enter("C1", "+B1*2"));
  // Holds both delimiters, so it must be quoted in the CSV and in the TSV. The row has one cell
  // but the sheet is three columns wide, hence the two trailing delimiters in each.
  ASSERT_TRUE(Enter("A2", "'x,y\tz"));
  ASSERT_TRUE(WriteSheetFile(sheet, Path("out.csv"), FileFormat::Csv).ok());
  EXPECT_EQ(ReadFile(Path("out.csv")), "a b,2,4\r\n\"x,y\tz\",,\r\n");
  ASSERT_TRUE(WriteSheetFile(sheet, Path("out.tsv"), FileFormat::Tsv).ok());
  EXPECT_EQ(ReadFile(Path("out.tsv")), "a b\t2\t4\r\n\"x,y\tz\"\t\t\r\n");
  // Read back, the TSV gives the same values.
  Spreadsheet back;
  EXPECT_EQ(ReadSheetFile(back, Path("out.tsv")).format, FileFormat::Tsv);
  EXPECT_EQ(Values(back), ReadFile(Path("out.csv")));

  // A save that cannot be made leaves the old file byte for byte, and no stray file.
  fs::create_directory(Path("ro"));
  Put("ro/keep.csv", "old bytes");
  ::chmod(Path("ro").c_str(), 0500);
  // Mode 0500 lets the directory be listed but takes no new entry, so the save has to fail. The
  // checks inside are EXPECTs, so the mode is put back below even when one fails; without write
  // permission the directory's entries could not be deleted.
  if (::access(Path("ro").c_str(), W_OK) != 0) {  // root may write anyway
    EXPECT_EQ(WriteSheetFile(sheet, Path("ro/keep.csv"), FileFormat::Csv).status,
              SaveStatus::CannotOpen);
    EXPECT_EQ(ReadFile(Path("ro/keep.csv")), "old bytes");
    // Counts the directory's entries: keep.csv alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("ro")), fs::directory_iterator()), 1);
  }
  ::chmod(Path("ro").c_str(), 0700);
  // The target a directory: refused, nothing written.
  fs::create_directory(Path("adir.csv"));
  EXPECT_EQ(WriteSheetFile(sheet, Path("adir.csv"), FileFormat::Csv).status,
            SaveStatus::CannotOpen);
}

}  // namespace
}  // namespace quorex
