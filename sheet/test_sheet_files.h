// SheetFilesOf<Fixture>: a sheet fixture (sheet/test_sheet.h, or the window fixture built on
// it) with a directory of its own for files, removed with everything in it, and helpers to put
// and get files' bytes, list the directory, fill the sheet with every kind of cell, and build
// native files byte by byte (a header and its sections, a value cell) for the readers' tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_format.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {

template <class Fixture>
class SheetFilesOf : public Fixture {
 protected:
  using Bytes = std::string;

  SheetFilesOf() {
    RegisterCellKinds();
    std::string pattern = ::testing::TempDir() + "quorex-files-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  ~SheetFilesOf() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  static void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static Bytes Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void Remove(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::remove(Path(name), ignored);
  }

  // A sheet of every kind of cell, a column width and a format range.
  void Fill() {
    ASSERT_TRUE(this->Enter("A1", "2"));
    ASSERT_TRUE(this->Enter("B1", "A1*3"));
    ASSERT_TRUE(this->Enter("C1", "'a label that runs on"));
    ASSERT_TRUE(this->Enter("A2", "\\="));
    ASSERT_TRUE(this->Enter("D4", "@SQRT(16)+B1"));
    // Numbers too wide for their column: one runs over its empty neighbour, one is stopped
    // by the cell beside it, one is a formula's result.
    ASSERT_TRUE(this->Enter("E6", "123456789012345"));
    ASSERT_TRUE(this->Enter("E8", "123456789012345"));
    ASSERT_TRUE(this->Enter("F8", "1"));
    ASSERT_TRUE(this->Enter("A10", "E6*1000"));
    ASSERT_TRUE(this->sheet.SetFormat(Block{{1, 1}, {2, 2}}, CellFormat(0x62)));
    SpreadsheetTestPeer(this->sheet).widths().SetWidth(3, 14);
  }

  // The bytes the table writers give for this sheet's tables.
  Bytes TableBytes() {
    SpreadsheetTestPeer peer(this->sheet);
    ObjectStream out;
    WriteSheet(out, this->sheet.lastUsed, peer.widths(), peer.formats(), peer.cells());
    return Bytes(out.Bytes().begin(), out.Bytes().end());
  }

  // A sheet file from a header (last used column and row, the three counts) and the sections.
  static Bytes File(uint16_t col, uint16_t row, uint16_t widths, int32_t formats, int32_t cells,
                    const Bytes& sections) {
    ObjectStream out;
    WriteSheetHeader(out, SheetHeader{{col, row}, widths, formats, cells});
    return Bytes(out.Bytes().begin(), out.Bytes().end()) + sections;
  }
  // A value cell of 1.0 at (col, row): type id, position, error flag, 10 bytes of value.
  static Bytes ValueCellBytes(uint8_t col, uint8_t row) {
    Bytes b = {'\xE8', '\x03', static_cast<char>(col), 0, static_cast<char>(row), 0, 0};
    const Bytes one = {0, 0, 0, 0, 0, 0, 0, '\x80', '\xFF', '\x3F'};
    return b + one;
  }

  std::string dir;
};

}  // namespace quorex
