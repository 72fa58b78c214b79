/*
 * Saves sheets to bytes and loads them back, then does the same with bytes that are cut short,
 * damaged or announce too much. The Sheet helper holds the three tables and calls the file
 * functions in the order they need: magic, header, sections. Most inputs are built by hand by
 * joining byte vectors, so the tests fix the stored layout as well as the round trip. Each load is
 * judged by the stream's status, and mostly by what reached the tables too; a load that fails
 * part-way may still leave entries in them.
 */
#include "cells/sheet_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/safe_file.h"
#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/width_table.h"

namespace quorex {
namespace {

using Bytes = std::vector<uint8_t>;

// What Load gives for bytes that do not start with the sheet magic.
constexpr std::nullopt_t NotASheet = std::nullopt;

Bytes Magic() { return Bytes(SheetMagic.begin(), SheetMagic.end()); }

// The left side is taken by value and returned, so a chain such as header + widths + ranges leaves
// its named parts unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TextBuffer Text(std::string_view s) {
  TextBuffer buffer;
  EXPECT_TRUE(buffer.Assign(s));
  return buffer;
}

// A sheet's stored tables, saved to and loaded from memory the way the sheet does it.
struct Sheet {
  CellPos lastUsed{1, 1};
  WidthTable widths{10, 10};
  FormatTable formats;
  CellTable cells;
  int32_t dropped = 0;  // entries the last Load dropped

  // A failed ASSERT leaves only this function, not the test that called it; the test goes on,
  // marked as failed.
  void Put(Owned<Cell> cell) { ASSERT_TRUE(cells.AddCell(cell)); }

  Bytes Save() {
    ObjectStream out;
    WriteSheet(out, lastUsed, widths, formats, cells);
    EXPECT_EQ(out.status(), StreamStatus::Ok);
    return Bytes(out.Bytes().begin(), out.Bytes().end());
  }

  // Loads the bytes; the stream's status afterwards (NotASheet when the magic is wrong).
  std::optional<StreamStatus> Load(const Bytes& bytes) {
    ObjectStream in(bytes);
    // With a wrong magic the load ends before the tables or lastUsed are touched. The tables must
    // be empty for a load, hence the fresh Sheet in the tests.
    if (!ReadSheetMagic(in)) return NotASheet;
    const SheetHeader header = ReadSheetHeader(in);
    lastUsed = header.lastUsed;
    dropped = ReadSheetSections(in, header, widths, formats, cells);
    return in.status();
  }
};

class SheetFileTest : public ::testing::Test {
 protected:
  // Runs before each test, so the cell kinds are registered by the time a sheet is saved or
  // loaded.
  void SetUp() override { RegisterCellKinds(); }
};

TEST_F(SheetFileTest, AnEmptySheetIsTheHeaderAlone) {
  Sheet sheet;
  // After the magic come 14 bytes: column 1 and row 1 in two bytes each, a two-byte width count
  // and two four-byte counts, all three 0. 24 + 14 = 38.
  EXPECT_EQ(sheet.Save(), (Magic() + Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sheet.Save().size(), static_cast<std::size_t>(SheetHeaderSize));
}

TEST_F(SheetFileTest, ANumberAndALabelWithAFormatRange) {
  Sheet sheet;
  sheet.lastUsed = {2, 1};
  ASSERT_TRUE(sheet.formats.SetFormat({1, 1}, {2, 2}, CellFormat(0x62)));
  sheet.Put(MakeOwned<ValueCell>(CellPos{1, 1}, false, 2));
  sheet.Put(TextCell::Make({2, 1}, Text("'Hi")));

  // Low bytes come first: last column 2, last row 1, no widths, one format range, two cells.
  const Bytes header = Magic() + Bytes{2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  const Bytes range = {1, 0, 1, 0, 2, 0, 2, 0, 0x62};
  // A leading word, column 1, row 1, then the ten bytes of 2.0: the significand's top bit and the
  // exponent 16383 + 1 = 0x4000.
  const Bytes value = {0xE8, 0x03, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40};
  // The length 3 counts the apostrophe, which is stored with the text though ContentsText gives
  // just Hi.
  const Bytes label = {0xE9, 0x03, 2, 0, 1, 0, 3, 0, '\'', 'H', 'i'};
  const Bytes saved = sheet.Save();
  // The test does not fix which cell the table writes first, so both orders pass.
  EXPECT_TRUE(saved == header + range + value + label || saved == header + range + label + value);

  Sheet loaded;
  EXPECT_EQ(loaded.Load(saved), StreamStatus::Ok);
  EXPECT_EQ(loaded.lastUsed, (CellPos{2, 1}));
  EXPECT_EQ(loaded.cells.CellAt({1, 1})->Value(), 2);
  EXPECT_EQ(loaded.cells.CellAt({2, 1})->ContentsText(8, false, 80), "Hi");
  EXPECT_EQ(loaded.formats.FormatAt({2, 2}), CellFormat(0x62));
}

TEST_F(SheetFileTest, EverythingComesBackAfterSavingAndLoading) {
  Sheet sheet;
  sheet.lastUsed = {300, 5};
  ASSERT_TRUE(sheet.widths.SetWidth(3, 20));
  ASSERT_TRUE(sheet.widths.SetWidth(300, 3));
  ASSERT_TRUE(sheet.formats.SetFormat({1, 1}, {1, 5}, CellFormat(0x92)));
  // The true makes this an error value, which must come back as an error.
  sheet.Put(MakeOwned<ValueCell>(CellPos{1, 1}, true, 0));
  sheet.Put(MakeOwned<ValueCell>(CellPos{1, 2}, false, -1.0L / 3));
  sheet.Put(FormulaCell::Make({2, 1}, false, 99, Text("A2*2+1")));
  sheet.Put(MakeOwned<RepeatCell>(CellPos{300, 5}, '~'));
  sheet.Put(TextCell::Make({3, 3}, Text(std::string(1000, 'L'))));

  Sheet loaded;
  ASSERT_EQ(loaded.Load(sheet.Save()), StreamStatus::Ok);
  EXPECT_EQ(loaded.lastUsed, (CellPos{300, 5}));
  EXPECT_EQ(loaded.widths.ColumnWidth(3), 20);
  EXPECT_EQ(loaded.widths.ColumnWidth(300), 3);
  EXPECT_EQ(loaded.formats.FormatAt({1, 5}), CellFormat(0x92));
  EXPECT_TRUE(loaded.cells.CellAt({1, 1})->HasError());
  EXPECT_EQ(loaded.cells.CellAt({1, 2})->Value(), -1.0L / 3);
  const Cell* formula = loaded.cells.CellAt({2, 1});
  EXPECT_TRUE(formula->IsFormula());
  EXPECT_EQ(formula->Value(), 0);  // results are not stored: recalculation gives them
  EXPECT_FALSE(formula->HasError());
  EXPECT_EQ(formula->ContentsText(8, false, 80), "A2*2+1");
  EXPECT_EQ(loaded.cells.CellAt({300, 5})->Kind(), CellKind::Repeat);
  TextBuffer copy;
  EXPECT_EQ(loaded.cells.CellAt({3, 3})->CopyText(copy).Length(), 1000);
  EXPECT_EQ(loaded.cells.Count(), 5);
}

TEST_F(SheetFileTest, WrongMagicIsNoSheet) {
  Sheet sheet;
  Bytes other = sheet.Save();
  // Index 8 is the 2 of V2.0.
  other[8] = '3';  // another version
  EXPECT_EQ(Sheet().Load(other), NotASheet);
  // The 23 bytes are right as far as they go; just the closing 1Ah is lacking, so the read comes
  // up short.
  EXPECT_EQ(Sheet().Load(Bytes(SheetMagic.begin(), SheetMagic.end() - 1)), NotASheet);
  EXPECT_EQ(Sheet().Load(Bytes{'h', 'e', 'l', 'l', 'o'}), NotASheet);
  EXPECT_EQ(Sheet().Load(Bytes{}), NotASheet);
}

TEST_F(SheetFileTest, AFileCutInTheCellsKeepsTheCellsBeforeTheCut) {
  Sheet sheet;
  for (uint16_t row = 1; row <= 50; ++row) {
    sheet.Put(MakeOwned<ValueCell>(CellPos{1, row}, false, row));
  }
  const Bytes saved = sheet.Save();
  // The cells are 17 bytes each after the 38-byte header; cut inside the 21st.
  const Bytes cut(saved.begin(), saved.begin() + SheetHeaderSize + 20 * 17 + 9);
  Sheet loaded;
  // The 21st cell has 9 of its 17 bytes: its leading word, its position and three bytes of the
  // value. It is not kept, and the 20 before it are.
  EXPECT_EQ(loaded.Load(cut), StreamStatus::ReadError);
  EXPECT_EQ(loaded.cells.Count(), 20);
  for (Cell* cell = loaded.cells.FirstCell(); cell != nullptr; cell = loaded.cells.NextCell()) {
    EXPECT_EQ(cell->Value(), cell->pos.row);
    EXPECT_EQ(sheet.cells.CellAt(cell->pos)->Value(), cell->Value());
  }
}

TEST_F(SheetFileTest, AHeaderCutShortReadsZeros) {
  // The column is whole, but the row has one of its two bytes. That 3 must not pass for a row.
  const Bytes cut = Magic() + Bytes{7, 0, 3};
  ObjectStream in(cut);
  ASSERT_TRUE(ReadSheetMagic(in));
  const SheetHeader header = ReadSheetHeader(in);
  EXPECT_EQ(header.lastUsed, (CellPos{7, 1}));  // row read as zeros, held at 1
  EXPECT_EQ(header.cellCount, 0);
  EXPECT_EQ(in.status(), StreamStatus::ReadError);
}

TEST_F(SheetFileTest, DamagedEntriesAreDroppedAndTheRestLoads) {
  // Four widths, three ranges and six cells are announced. The counts include the damaged entries,
  // since they too take up bytes in the file.
  const Bytes header = Magic() + Bytes{1, 0, 1, 0, 4, 0, 3, 0, 0, 0, 6, 0, 0, 0};
  const Bytes widths = {
      0, 0, 12,  // column 0
      2, 0, 2,   // too narrow
      3, 0, 75,  // too wide
      4, 0, 74,  // kept
  };
  const Bytes ranges = {
      0, 0, 1, 0, 2, 0, 2, 0, 0x11,  // a corner at column 0
      5, 0, 5, 0, 4, 0, 6, 0, 0x11,  // reversed columns
      1, 0, 1, 0, 1, 0, 1, 0, 0x32,  // kept (justify 3: shows left)
  };
  // Builds one 17-byte value cell. The seven low bytes of the significand stay 0, so b7 gives its
  // top byte, and b8 and b9 the exponent and sign.
  auto value = [](uint8_t col, uint8_t row, uint8_t b7, uint8_t b8, uint8_t b9) {
    return Bytes{0xE8, 0x03, col, 0, row, 0, 0, 0, 0, 0, 0, 0, 0, 0, b7, b8, b9};
  };
  const Bytes cells = value(0, 1, 0x80, 0xFF, 0x3F) +  // column 0
                      value(1, 0, 0x80, 0xFF, 0x3F) +  // row 0
                      value(1, 1, 0x80, 0xFF, 0x3F) +  // 1.0: kept
                      value(1, 1, 0x80, 0x00, 0x40) +  // second cell for A1: dropped
                      value(2, 1, 0xC0, 0xFF, 0x7F) +  // NaN: an error value
                      value(3, 1, 0x80, 0xFF, 0xFF);   // -infinity: an error value
  Sheet loaded;
  EXPECT_EQ(loaded.Load(header + widths + ranges + cells), StreamStatus::Ok);
  // Three widths, two ranges, and three cells: those at column 0 and row 0 and the second one for
  // A1. The NaN and the infinity are not dropped; they stay as error values, which makes three
  // cells with the 1.0.
  EXPECT_EQ(loaded.dropped, 3 + 2 + 3);
  EXPECT_EQ(loaded.widths.Count(), 1);
  EXPECT_EQ(loaded.widths.ColumnWidth(4), 74);
  EXPECT_EQ(loaded.formats.Count(), 1);
  EXPECT_EQ(loaded.formats.FormatAt({1, 1}), CellFormat(0x32));
  EXPECT_EQ(loaded.cells.Count(), 3);
  EXPECT_EQ(loaded.cells.CellAt({1, 1})->Value(), 1);
  for (uint16_t col : {2, 3}) {
    const Cell* cell = loaded.cells.CellAt({col, 1});
    EXPECT_TRUE(cell->HasError());
    // The value read was not finite, so the cell must hold another one beside its error mark.
    EXPECT_TRUE(std::isfinite(cell->Value()));
  }
}

TEST_F(SheetFileTest, NullAndUnknownObjectsEndTheCells) {
  // Three cells are announced in both loads, with the bad object in the middle.
  const Bytes header = Magic() + Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  const Bytes repeat = {0xEB, 0x03, 1, 0, 1, 0, '-'};
  Sheet withNull;
  // The last object is whole but is not loaded. An unknown leading word does not tell how many
  // bytes to skip, so the load cannot find the next cell.
  EXPECT_EQ(withNull.Load(header + repeat + Bytes{0, 0} + repeat), StreamStatus::GetError);
  EXPECT_EQ(withNull.cells.Count(), 1);
  Sheet withUnknown;
  EXPECT_EQ(withUnknown.Load(header + repeat + Bytes{0x39, 0x05} + repeat), StreamStatus::GetError);
  EXPECT_EQ(withUnknown.cells.Count(), 1);
}

TEST_F(SheetFileTest, CountsLargerThanTheFileAreNotTrusted) {
  // Two billion cells announced, one there: the load reads what is there and stops.
  const Bytes header = Magic() + Bytes{1, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0x7F, 0, 0, 0, 0x7F};
  const Bytes repeat = {0xEB, 0x03, 1, 0, 1, 0, '-'};
  Sheet loaded;
  // A width entry takes three bytes, so the seven bytes of the repeat cell make two entries and
  // break off in the third.
  EXPECT_EQ(loaded.Load(header + repeat), StreamStatus::ReadError);
  EXPECT_EQ(loaded.cells.Count(), 0);  // the bytes went to the width entries

  // Without widths and formats the cell count alone: room is made for what the bytes can
  // hold, not for the count.
  const Bytes cellsOnly = Magic() + Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F};
  Sheet few;
  EXPECT_EQ(few.Load(cellsOnly + repeat + repeat), StreamStatus::ReadError);
  // Both repeat cells sit at A1, so the second is dropped as a duplicate; the load then runs out
  // of bytes looking for a third.
  EXPECT_EQ(few.cells.Count(), 1);
  EXPECT_LE(few.cells.BucketCount(), 1000u);
}

TEST_F(SheetFileTest, ATextWithoutMemoryStopsTheLoadWith203) {
  Sheet sheet;
  sheet.Put(TextCell::Make({1, 1}, Text("'" + std::string(100, 'x'))));
  sheet.Put(TextCell::Make({1, 2}, Text("'" + std::string(100, 'y'))));
  // Saved before the failures begin, so just the load meets them.
  const Bytes saved = sheet.Save();

  Sheet loaded;
  {
    AllocFailureScope failures;
    failures.FailRequest(1);  // the first text buffer
    EXPECT_EQ(loaded.Load(saved), StreamStatus::NoMemory);
  }
  // The second text is whole in the bytes, yet it is not loaded either: running out of memory ends
  // the load instead of skipping one cell.
  EXPECT_EQ(loaded.cells.Count(), 0);
}

TEST_F(SheetFileTest, ATextLongerThanABufferHoldsIsRefused) {
  const Bytes header = Magic() + Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  // The length word is 0xFFFF = 65535 and that many characters do follow, so the refusal comes
  // from the length and not from a short read.
  Bytes text = {0xE9, 0x03, 1, 0, 1, 0, 0xFF, 0xFF};
  text.resize(text.size() + 65535, 'z');
  Sheet loaded;
  EXPECT_EQ(loaded.Load(header + text), StreamStatus::TooLong);
  EXPECT_EQ(loaded.cells.Count(), 0);
}

TEST_F(SheetFileTest, ASavedFileOnDisk) {
  std::string dir = ::testing::TempDir() + "quorex-sheet-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer, and
  // dir holds the real name afterwards.
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string name = dir + "/A.QXS";
  Sheet sheet;
  sheet.Put(MakeOwned<ValueCell>(CellPos{4, 4}, false, 12.5L));
  {
    SafeFile file;
    ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
    ObjectStream out(file);
    WriteSheet(out, {4, 4}, sheet.widths, sheet.formats, sheet.cells);
    // Done comes before the status is read and the file committed, so both follow the end of the
    // writing. Closing the scope then ends the stream and the file before the name is opened for
    // reading.
    out.Done();
    EXPECT_EQ(out.status(), StreamStatus::Ok);
    EXPECT_TRUE(file.Commit().ok());
  }
  Sheet loaded;
  {
    ObjectStream in(name);
    ASSERT_TRUE(ReadSheetMagic(in));
    const SheetHeader header = ReadSheetHeader(in);
    ReadSheetSections(in, header, loaded.widths, loaded.formats, loaded.cells);
    EXPECT_EQ(in.status(), StreamStatus::Ok);
  }
  EXPECT_EQ(loaded.cells.CellAt({4, 4})->Value(), 12.5L);
  // The file goes first, because rmdir removes only an empty directory.
  std::remove(name.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace quorex
