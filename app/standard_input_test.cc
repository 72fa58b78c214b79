/*
 * Checks what a dash among the sheet names opens, with and without piped bytes. The bytes of a
 * real sheet file are made by writing one and reading it back, then handed to Init along with the
 * names. The tests look at the resulting sheet, its name and changed mark, and the messages that
 * waited for a key.
 */
#include "app/standard_input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/test_app.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/keys.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a sheet file holding 12 in A1 and the label Hi in B1.
std::string SheetBytes(TestApp& app) {
  Spreadsheet sheet;
  EXPECT_TRUE(sheet.Init());
  for (const auto& [pos, text] : {std::pair{CellPos{1, 1}, "12"}, std::pair{CellPos{2, 1}, "'Hi"}}) {
    TextBuffer buffer;
    EXPECT_TRUE(buffer.Assign(text));
    EXPECT_TRUE(sheet.EnterText(pos, buffer).changed);
  }
  const std::string path = app.Path("made.qxs");
  EXPECT_TRUE(sheet.WriteFile(path).ok());
  return FileBytes(path);
}

TEST(StandardInputTest, APipedSheetOpensUnnamedAndChangedWhereTheDashStands) {
  std::string bytes;
  {
    // The maker and its console are gone before the next TestApp is made; only the bytes are kept.
    TestApp maker;
    bytes = SheetBytes(maker);
  }
  TestApp app(25, 80, ColourMode::Colour, false);
  const std::string other = app.Path("other.qxs");
  {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Init opens it.
    std::ofstream(other, std::ios::binary) << bytes;
  }
  // The dash comes second, so the piped sheet must be number 2, while the file before it keeps its
  // name and stays unchanged.
  const std::vector<std::string> names = {other, "-"};
  EXPECT_TRUE(app.console().Run([&] { application.Init(names, &bytes); }));
  ASSERT_EQ(application.sheetCount, 2);
  Spreadsheet& piped = app.sheet(2);
  EXPECT_EQ(application.currentSheet, &piped);
  EXPECT_EQ(piped.cells().CellAt({1, 1})->Value(), 12);
  EXPECT_EQ(piped.cells().CellAt({2, 1})->Kind(), CellKind::Text);
  EXPECT_TRUE(piped.fileName.empty());
  EXPECT_TRUE(piped.changed);
  EXPECT_EQ(app.sheet(1).fileName, other);
  EXPECT_FALSE(app.sheet(1).changed);
  // Unnamed: F2 asks for a name.
  EXPECT_FALSE(app.Keys({Key::F2}));
  EXPECT_EQ(app.TextAt(1, 24, 12), "File to save");
}

TEST(StandardInputTest, EmptyInputGivesAnEmptyUnchangedSheetAndOtherBytesAreTold) {
  struct Case {
    std::string bytes;
    std::string message;  // on the error line, "" for none
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"not a sheet at all", "Not a Quorex v2.0 spreadsheet file. Press ESC."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestApp app(25, 80, ColourMode::Colour, false);
    // Only the refused bytes raise an error, which waits for ESC; the empty case must finish
    // without a key.
    if (!c.message.empty()) app.Push({Key::Esc});
    const std::vector<std::string> names = {"-"};
    EXPECT_TRUE(app.console().Run([&] { application.Init(names, &c.bytes); }));
    ASSERT_EQ(application.sheetCount, 1);
    EXPECT_EQ(app.sheet().cells().Count(), 0);
    EXPECT_TRUE(app.sheet().fileName.empty());
    const std::vector<std::string> asked = app.terminal().Asked();
    if (c.message.empty()) {
      EXPECT_FALSE(app.sheet().changed);
      EXPECT_TRUE(asked.empty());
    } else {
      EXPECT_EQ(asked, std::vector<std::string>{c.message});
    }
  }
}

TEST(StandardInputTest, WithoutPipedDataADashIsAFileName) {
  TestApp app(25, 80, ColourMode::Colour, false);
  app.Push({Key::Esc});
  // No bytes are passed to Init here, so the dash is opened as a file; that fails, and the sheet
  // left after ESC has no name.
  EXPECT_TRUE(app.Start({"-"}));
  EXPECT_EQ(app.terminal().Asked(), std::vector<std::string>{"Cannot open file. Press ESC."});
  EXPECT_EQ(application.sheetCount, 1);
  EXPECT_TRUE(app.sheet().fileName.empty());
}

}  // namespace
}  // namespace quorex
