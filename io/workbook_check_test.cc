// The read-back of a written xlsx: a workbook the writer made passes; the same workbook
// re-packed with a part cut short, left out, or with rows gone from the middle of its sheet
// (still well-formed XML) fails, which is what the library's failed temporary writes produce.
#include "io/workbook_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/test_files.h"
#include "cells/cell.h"
#include "cells/cell_format.h"
#include "io/sheet_formats.h"
#include "io/zip_archive.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

constexpr std::string_view SheetPart = "xl/worksheets/sheet1.xml";

class WorkbookCheckTest : public SheetFixture {
 protected:
  void SetUp() override {
    RegisterCellKinds();
    for (int row = 1; row <= 40; ++row) {
      const std::string r = std::to_string(row);
      ASSERT_TRUE(Enter("A" + r, r));
      ASSERT_TRUE(Enter("B" + r, "'label " + r));
      ASSERT_TRUE(Enter("C" + r, "A" + r + "*2"));
    }
    // Empty labels, one formatted: the library may write them as no cell at all, and the
    // save must not take that for a lost cell.
    ASSERT_TRUE(Enter("D1", "'"));
    ASSERT_TRUE(Enter("D2", "'"));
    ASSERT_TRUE(sheet.SetFormat(Block{At("D2"), At("D2")}, CellFormat::Of(2, 0, true, false)));
    StringSink sink;
    ASSERT_TRUE(WriteSheetTo(sheet, sink, FileFormat::Xlsx).ok());
    written = sink.bytes;
    const ZipReader zip(written);
    ASSERT_TRUE(zip.ok());
    std::string types;
    ASSERT_TRUE(zip.ReadAll("[Content_Types].xml", types, 1 << 20));
    names = {"[Content_Types].xml", "_rels/.rels"};
    const std::regex partName("PartName=\"/([^\"]+)\"");
    for (auto m = std::sregex_iterator(types.begin(), types.end(), partName);
         m != std::sregex_iterator(); ++m) {
      names.push_back((*m)[1]);
    }
    for (const std::string& name : names) {
      ASSERT_TRUE(zip.ReadAll(name, parts[name], 1 << 24)) << name;
    }
    ASSERT_TRUE(parts.count(std::string(SheetPart)));
  }

  // The workbook packed again from its parts, each first passed through `change` (which
  // gives false to leave the part out).
  std::string Repacked(const std::function<bool(const std::string&, std::string&)>& change) {
    ZipWriter zip;
    EXPECT_TRUE(zip.ok());
    for (const std::string& name : names) {
      std::string bytes = parts[name];
      if (change(name, bytes)) {
        EXPECT_TRUE(zip.Add(name, bytes));
      }
    }
    std::string out;
    EXPECT_TRUE(zip.Finish(out));
    return out;
  }

  std::string written;
  std::vector<std::string> names;
  std::map<std::string, std::string> parts;
};

TEST_F(WorkbookCheckTest, TellsAWholeWorkbookFromOneMadeOfFailedWrites) {
  EXPECT_TRUE(XlsxIsWhole(written, SheetPart, 120));
  EXPECT_TRUE(
      XlsxIsWhole(Repacked([](const std::string&, std::string&) { return true; }), SheetPart, 120));

  struct Damage {
    const char* what;
    std::function<bool(const std::string&, std::string&)> change;
  };
  const std::vector<Damage> damages = {
      {"the sheet cut short",
       [](const std::string& name, std::string& bytes) {
         if (name == SheetPart) bytes.resize(bytes.size() / 2);
         return true;
       }},
      {"the styles cut at a 4 KB write",
       [](const std::string& name, std::string& bytes) {
         if (name == "xl/styles.xml") bytes.resize(std::min<std::size_t>(bytes.size() - 1, 4096));
         return true;
       }},
      {"a part the content types name left out",
       [](const std::string& name, std::string&) { return name != "xl/workbook.xml"; }},
      {"the package relationships left out",
       [](const std::string& name, std::string&) { return name != "_rels/.rels"; }},
      {"rows gone from the middle of the sheet, the XML still well-formed",
       [](const std::string& name, std::string& bytes) {
         if (name != SheetPart) return true;
         const std::size_t from = bytes.find("<row r=\"10\"");
         const std::size_t to = bytes.find("<row r=\"20\"");
         if (from != std::string::npos && to != std::string::npos) bytes.erase(from, to - from);
         return true;
       }},
  };
  for (const Damage& damage : damages) {
    EXPECT_FALSE(XlsxIsWhole(Repacked(damage.change), SheetPart, 120)) << damage.what;
  }
  EXPECT_FALSE(XlsxIsWhole(written.substr(0, written.size() - 30), SheetPart, 120))
      << "the container's directory cut";
  // 120 cells and the formatted empty label.
  EXPECT_FALSE(XlsxIsWhole(written, SheetPart, 122)) << "a cell more than the sheet holds";
}

}  // namespace
}  // namespace quorex
