#include "tool/sheet_info.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "base/test_files.h"
#include "cells/object_stream.h"
#include "io/native_file.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

// A sheet of three cells (a number, a label, a formula) and one format range, and its bytes.
class SheetInfoTest : public SheetFixture {
 protected:
  SheetInfoTest() {
    RegisterCellKinds();
    Enter("A1", "2");
    Enter("B1", "'Hi");
    Enter("B2", "A1*2");
    sheet.SetFormat(Block{At("A1"), At("B2")}, CellFormat(0x62));
    StringSink sink;
    EXPECT_TRUE(WriteNativeTo(sheet, sink).ok());
    bytes = sink.bytes;
  }

  static SheetInfo InfoOf(const std::string& b) {
    ObjectStream stream(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    return ReadSheetInfo(stream);
  }

  std::string bytes;
};

TEST_F(SheetInfoTest, DescribesASoundFile) {
  const SheetInfo info = InfoOf(bytes);
  ASSERT_TRUE(info.isSheet);
  EXPECT_FALSE(info.damaged());
  EXPECT_EQ(FormatSheetInfo(info),
            "Last used cell: B2\n"
            "Entries: 0 column widths, 1 format ranges, 3 cells\n"
            "Cells read: 3 (1 values, 1 labels, 1 formulas, 0 repeats)\n"
            "Cells span: A1..B2\n"
            "Column widths: none (every column 10)\n"
            "Format ranges:\n"
            "  A1..B2 62h: 2 decimals, right, $\n"
            "Damage: none\n");
}

TEST_F(SheetInfoTest, TellsWhereADamagedFileStops) {
  // The last cell cut in the middle: two cells read, the rest missing.
  const SheetInfo cut = InfoOf(bytes.substr(0, bytes.size() - 3));
  ASSERT_TRUE(cut.isSheet);
  EXPECT_TRUE(cut.damaged());
  EXPECT_EQ(cut.section, SheetSection::Cells);
  EXPECT_EQ(cut.readInSection, 2);
  EXPECT_NE(FormatSheetInfo(cut).find(
                "Damage: the file ends early, in the cells after 2 of 3; the rest was not read\n"),
            std::string::npos)
      << FormatSheetInfo(cut);

  // Inside the format ranges: no cell is read at all.
  const SheetInfo early = InfoOf(bytes.substr(0, SheetHeaderSize + 4));
  EXPECT_EQ(early.section, SheetSection::Formats);
  EXPECT_EQ(early.cellCount(), 0u);

  // A type id no kind has, in the first cell.
  std::string unknown = bytes;
  unknown[SheetHeaderSize + 9] = 0x07;
  EXPECT_NE(FormatSheetInfo(InfoOf(unknown)).find("a cell of an unknown kind (type id 775)"),
            std::string::npos);

  const SheetInfo trailing = InfoOf(bytes + "xyz");
  EXPECT_TRUE(trailing.damaged());
  EXPECT_EQ(trailing.cellCount(), 3u);
  EXPECT_NE(FormatSheetInfo(trailing).find("Damage: bytes after the last counted cell"),
            std::string::npos);
}

TEST_F(SheetInfoTest, AFileThatIsNoSheet) {
  EXPECT_FALSE(InfoOf("Name,Amount\r\n").isSheet);
  EXPECT_FALSE(InfoOf("").isSheet);
  ObjectStream missing(std::string_view("/nonexistent/sheet.qxs"));
  EXPECT_FALSE(ReadSheetInfo(missing).isSheet);
}

}  // namespace
}  // namespace quorex

namespace quorex {
namespace {

TEST(DescribeFormatTest, DateFormatsByStyle) {
  EXPECT_EQ(DescribeFormat(CellFormat(0x30)), "30h: date yyyy-mm-dd");
  EXPECT_EQ(DescribeFormat(CellFormat(0x35)), "35h: date yyyy-mm-dd hh:mm");
  EXPECT_EQ(DescribeFormat(CellFormat(0x3F)), "3Fh: 15 decimals, left (3)");  // no style
}

}  // namespace
}  // namespace quorex
