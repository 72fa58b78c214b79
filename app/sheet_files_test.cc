/*
 * Drives the application from its start to the bytes on disk: a test puts input files in a scratch
 * directory, starts the program on bare file names, and compares the questions shown, the sheet's
 * name, format and changed flag, and the files afterwards. Keys must be queued before the call
 * that reads them, since prompts and error lines take their answers from that queue. Tests with
 * several cases build a new application for each; others take a mark first to look at later
 * questions alone.
 */
#include "app/sheet_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/test_files.h"
#include "cells/cell.h"
#include "cells/text_buffer.h"
#include "console/keys.h"
#include "io/zip_archive.h"
#include "io/native_file.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

// These are the texts as the message line shows them: a yes/no question gains " (Y/N)?" and a
// string question a colon.
const std::string CsvQuestion = "CSV keeps values only: save anyway (Y/N)?";
const std::string TsvQuestion = "TSV keeps values only: save anyway (Y/N)?";
const std::string SaveQuestion = "Save spreadsheet (Y/N)?";
const std::string FileToSave = "File to save:";
const std::string FileToLoad = "File to load:";

// The bytes of a sheet file holding 12 in A1 and the label Hi in B1.
std::string SheetBytes(const std::string& path) {
  // The file stays at `path` after its bytes are returned, so some tests call this just to create
  // it.
  SheetWindow sheet;
  EXPECT_TRUE(sheet.Init());
  for (const auto& [pos, text] : {std::pair{CellPos{1, 1}, "12"}, std::pair{CellPos{2, 1}, "'Hi"}}) {
    TextBuffer buffer;
    EXPECT_TRUE(buffer.Assign(text));
    EXPECT_TRUE(sheet.EnterText(pos, buffer).changed);
  }
  EXPECT_TRUE(WriteNativeFile(sheet, path).ok());
  return ReadFile(path);
}

void Put(const std::string& name, const std::string& bytes) {
  // Binary mode keeps line ends and NUL bytes as given. The temporary stream closes at the end of
  // the statement, so the bytes are on file before the program opens it.
  std::ofstream(name, std::ios::binary) << bytes;
}

class SheetFilesTest : public ::testing::Test {
 protected:
  SheetFilesTest() { RegisterCellKinds(); }

  // Starts with the given names and the piped bytes (none: no standard input).
  bool Start(const std::vector<std::string>& names, const std::string* piped = nullptr) {
    return app.console().Run([&] { app.application.Init(names, piped); });
  }
  // The count of reads so far; passed to AskedSince, it leaves out the questions asked earlier.
  std::size_t Mark() { return app.terminal().reads().size(); }
  std::vector<std::string> AskedSince(std::size_t mark) { return app.terminal().Asked(mark); }

  // Declared before `app`, so the directory is set up before the application is built and outlives
  // it.
  ScratchDir here{ScratchDir::Enter};
  TestApp app{25, 80, ColourMode::Colour, false};
};

TEST_F(SheetFilesTest, PipedDataOpenUnnamedAndChangedWhereTheDashStands) {
  // The same bytes come in both as a file and piped, so a difference in name or changed flag can
  // only stem from the way they were opened.
  const std::string bytes = SheetBytes("made.qxs");
  Put("other.qxs", bytes);
  const std::vector<std::string> names = {"other.qxs", "-"};
  EXPECT_TRUE(Start(names, &bytes));
  ASSERT_EQ(app.application.sheetCount, 2);
  SheetWindow& piped = app.sheet(2);
  EXPECT_EQ(app.application.currentSheet, &piped);
  EXPECT_EQ(piped.cells().CellAt({1, 1})->Value(), 12);
  EXPECT_EQ(piped.cells().CellAt({2, 1})->Kind(), CellKind::Text);
  EXPECT_TRUE(piped.fileName.empty());
  EXPECT_TRUE(piped.changed);
  EXPECT_EQ(app.sheet(1).fileName, "other.qxs");
  EXPECT_FALSE(app.sheet(1).changed);
  // Unnamed: F2 asks for a name.
  const std::size_t mark = Mark();
  // No key is queued for the name, so the prompt is left waiting and Keys gives false.
  EXPECT_FALSE(app.Keys({Key::F2}));
  EXPECT_EQ(AskedSince(mark), std::vector<std::string>{FileToSave});
}

TEST_F(SheetFilesTest, PipedTextIsReadAsItsDialectAndOtherBytesAreTold) {
  struct Case {
    std::string bytes;
    std::vector<std::string> asked;
    std::size_t cells;
    bool changed;
  };
  // The cell count shows which separator was used: splitting "a;b" and "1,5;2" at commas would
  // give 1 + 2 = 3 cells, at semicolons 2 + 2 = 4. The last case passes its length, 7, because a
  // string built from the bare literal would end at the leading NUL and be empty.
  const std::vector<Case> cases = {
      {"", {}, 0, false},
      {"a,b\n1,2\n", {}, 4, true},
      {"a;b\n1,5;2\n", {}, 4, true},
      {std::string("\0binary", 7), {"Not a Quorex v2.0 spreadsheet file. Press ESC."}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestApp fresh(25, 80, ColourMode::Colour, false);
    if (!c.asked.empty()) fresh.Push({Key::Esc});
    const std::vector<std::string> names = {"-"};
    EXPECT_TRUE(fresh.console().Run([&] { fresh.application.Init(names, &c.bytes); }));
    ASSERT_EQ(fresh.application.sheetCount, 1);
    EXPECT_EQ(fresh.terminal().Asked(), c.asked);
    EXPECT_EQ(fresh.sheet().cells().Count(), static_cast<int32_t>(c.cells));
    EXPECT_TRUE(fresh.sheet().fileName.empty());
    EXPECT_EQ(fresh.sheet().changed, c.changed);
  }
}

TEST_F(SheetFilesTest, WithoutPipedDataADashIsAFileName) {
  app.Push({Key::Esc});
  // The ESC is queued first because the error line appears during the start. With nothing piped,
  // "-" is looked up in the scratch directory, where no such file exists.
  EXPECT_TRUE(app.Start({"-"}));
  EXPECT_EQ(app.terminal().Asked(), std::vector<std::string>{"Cannot open file. Press ESC."});
  EXPECT_TRUE(app.sheet().fileName.empty());
}

TEST_F(SheetFilesTest, ACsvSheetIsSavedBackAsCsvAfterOneQuestion) {
  // With semicolons between fields the comma is a decimal comma, so 1200,5 is one field and reads
  // as 1200.5.
  Put("t.csv", "Item;Amount\nRent;1200,5\n");
  ASSERT_TRUE(app.Start({"t.csv"}));
  EXPECT_EQ(app.sheet().fileName, "t.csv");
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Csv);
  EXPECT_EQ(app.sheet().cells().CellAt({2, 2})->Value(), Real(1200.5L));
  app.Type("+B2*2\r");  // A1 now a formula

  // Declined: the sheet and the file stay as they were.
  std::size_t mark = Mark();
  app.Keys({Key::F2, 'n'});
  EXPECT_EQ(AskedSince(mark), std::vector<std::string>{CsvQuestion});
  EXPECT_EQ(ReadFile("t.csv"), "Item;Amount\nRent;1200,5\n");
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(app.sheet().fileName, "t.csv");

  // Agreed: the values go back as CSV (the comma file this program writes).
  mark = Mark();
  // The refusal above did not count as the one question, so it must be asked again here.
  app.Keys({Key::F2, 'y'});
  EXPECT_EQ(AskedSince(mark), std::vector<std::string>{CsvQuestion});
  // The formula is written as its value, 2 * 1200.5 = 2401, and the semicolons, decimal comma and
  // bare line feeds of the loaded file are gone.
  EXPECT_EQ(ReadFile("t.csv"), "2401,Amount\r\nRent,1200.5\r\n");
  EXPECT_FALSE(app.sheet().changed);

  // Asked once only.
  app.Type("7\r");
  mark = Mark();
  app.Keys({Key::F2});
  EXPECT_TRUE(AskedSince(mark).empty());
  EXPECT_EQ(ReadFile("t.csv"), "7,Amount\r\nRent,1200.5\r\n");
}

TEST_F(SheetFilesTest, ANativeFileIsNeverReplacedByCsvNorACsvByTheNativeFormat) {
  // A native file whatever its name: F2 writes it back native, without a question.
  SheetBytes("native.csv");
  ASSERT_TRUE(app.Start({"native.csv"}));
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Native);
  app.Type("5\r");
  std::size_t mark = Mark();
  app.Keys({Key::F2});
  EXPECT_TRUE(AskedSince(mark).empty());
  EXPECT_TRUE(ReadFile("native.csv").starts_with("Quorex V2.0 Spreadsheet\x1a"));

  // Write chooses by the name: .tsv asks its question, .qxs (or anything else) is native.
  mark = Mark();
  app.Push({Key::AltF2});
  // The typed text answers two prompts in turn: the name up to the return, then Y to the values
  // question.
  app.Type("out.tsv\ry");
  EXPECT_EQ(AskedSince(mark), (std::vector<std::string>{FileToSave, TsvQuestion}));
  EXPECT_EQ(ReadFile("out.tsv"), "5\tHi\r\n");
  EXPECT_EQ(app.sheet().fileName, "out.tsv");
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Tsv);
  app.Push({Key::AltF2});
  app.Type("out.qxs\r");
  EXPECT_TRUE(ReadFile("out.qxs").starts_with("Quorex V2.0 Spreadsheet\x1a"));
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Native);
}

TEST_F(SheetFilesTest, TheSaveQuestionSavesInTheSheetsFormatOrKeepsTheSheet) {
  Put("t.csv", "1,2\n");
  ASSERT_TRUE(app.Start({"t.csv"}));
  app.Type("9\r");
  // Load over it: "Save spreadsheet" Y, its own file Y, then the values question N: nothing
  // is written and the load does not happen.
  SheetBytes("other.qxs");
  std::size_t mark = Mark();
  app.Push({Key::F3});
  app.Type("other.qxs\ryyn");
  EXPECT_EQ(AskedSince(mark),
            (std::vector<std::string>{FileToLoad, SaveQuestion,
                                      "The file exists.  Overwrite it (Y/N)?", CsvQuestion}));
  EXPECT_EQ(ReadFile("t.csv"), "1,2\n");
  EXPECT_EQ(app.sheet().fileName, "t.csv");
  // A refused values question makes the save report false, which AskSave returns as Failed and not
  // Declined; otherwise the load would go on and the 9 would be lost.
  EXPECT_TRUE(app.sheet().changed);
  // Agreed, the same load writes the CSV first and then loads the native file.
  mark = Mark();
  app.Push({Key::F3});
  // Three Y answers are needed again, since the N before left the values question open.
  app.Type("other.qxs\ryyy");
  EXPECT_EQ(ReadFile("t.csv"), "9,2\r\n");
  EXPECT_EQ(app.sheet().fileName, "other.qxs");
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Native);
}

TEST_F(SheetFilesTest, AFailedSaveKeepsTheFileAndTheSheet) {
  Put("t.csv", "1,2\n");
  ASSERT_TRUE(app.Start({"t.csv"}));
  app.Type("9\r");
  // The file becomes a directory's name: the save is refused.
  fs::remove("t.csv");
  fs::create_directory("t.csv");
  const std::size_t mark = Mark();
  // Y answers the values question, which comes before the file is touched; ESC then ends the error
  // line.
  app.Keys({Key::F2, 'y', Key::Esc});
  EXPECT_EQ(AskedSince(mark), (std::vector<std::string>{CsvQuestion, "Cannot open file. Press ESC."}));
  EXPECT_TRUE(fs::is_directory("t.csv"));
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(app.sheet().fileFormat, FileFormat::Csv);
}

TEST_F(SheetFilesTest, AWorkbookOfSeveralSheetsAsksWhichOneAndTellsTheRest) {
  // Two tables: "Data" with 1 in A1, "Sums" with 2 in A1.
  ZipWriter zip;
  // OpenDocument packages carry the mimetype entry first, so it is added before the content.
  ASSERT_TRUE(zip.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true));
  ASSERT_TRUE(zip.Add("content.xml",
                      "<office:document-content><office:body><office:spreadsheet>"
                      "<table:table table:name=\"Data\"><table:table-row><table:table-cell "
                      "office:value-type=\"float\" office:value=\"1\"/></table:table-row>"
                      "</table:table><table:table table:name=\"Sums\"><table:table-row>"
                      "<table:table-cell office:value-type=\"float\" office:value=\"2\"/>"
                      "</table:table-row></table:table></office:spreadsheet></office:body>"
                      "</office:document-content>"));
  std::string bytes;
  ASSERT_TRUE(zip.Finish(bytes));
  Put("book.ods", bytes);
  EXPECT_EQ(WhichSheetQuestion({"Data", "Sums"}), "Which sheet (1 Data, 2 Sums)");
  // Two names make 62 characters; a third, with its number and comma, adds 21 and makes 83, too
  // long for an 80-column line. The last number still tells how far the choice goes.
  EXPECT_EQ(WhichSheetQuestion(std::vector<std::string>(30, "A long sheet name")),
            "Which sheet (1 A long sheet name, 2 A long sheet name, ... 30)");
  // The value in A1 tells which table was read: 2 for Sums, 1 for Data, which ESC also gives.
  const struct {
    const char* answer;
    Real a1;
  } cases[] = {{"2\r", 2}, {"\x1b", 1}, {"1\r", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TestApp fresh(25, 80, ColourMode::Colour, false);
    // The answer must be queued ahead of the ESC for the closing message, as the keys are taken in
    // order.
    fresh.PushText(c.answer);
    fresh.Push({Key::Esc});  // the message of what was not loaded
    EXPECT_TRUE(fresh.Start({"book.ods"}));
    EXPECT_EQ(fresh.terminal().Asked(),
              (std::vector<std::string>{"Which sheet (1 Data, 2 Sums):",
                                        "1 sheet not loaded. Press ESC."}));
    EXPECT_EQ(fresh.sheet().cells().CellAt({1, 1})->Value(), c.a1);
    EXPECT_EQ(fresh.sheet().fileFormat, FileFormat::Ods);
    EXPECT_EQ(fresh.sheet().fileName, "book.ods");
  }
}

}  // namespace
}  // namespace quorex
