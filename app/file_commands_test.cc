#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/memory.h"
#include "base/test_files.h"
#include "base/test_new_failure.h"
#include "cells/cell.h"
#include "cells/sheet_file.h"
#include "console/keys.h"
#include "io/native_file.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

const std::string SaveQuestion = "Save spreadsheet (Y/N)?";
const std::string Overwrite = "The file exists.  Overwrite it (Y/N)?";
const std::string FileToSave = "File to save:";
const std::string FileToLoad = "File to load:";
const std::string CannotOpen = "Cannot open file. Press ESC.";

// Each test works in a scratch directory that is the current one, so that names typed at
// the prompts land there.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() { RegisterCellKinds(); }

  // Writes a sheet holding `a1` (as typed into a cell) in A1 to `name`.
  static void MakeSheetFile(const std::string& name, std::string_view a1) {
    SheetWindow sheet;
    ASSERT_TRUE(sheet.Init());
    TextBuffer text;
    ASSERT_TRUE(text.Assign(a1));
    ASSERT_TRUE(sheet.EnterText({1, 1}, text).changed);
    ASSERT_TRUE(WriteNativeFile(sheet, name).ok());
  }
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& name) { return ReadFile(name); }
  // The value in A1 of a sheet file, read back by the program (NAN when there is no A1).
  static Real A1Of(const std::string& name) {
    SheetWindow sheet;
    EXPECT_EQ(ReadNativeFile(sheet, name).status, LoadStatus::Loaded) << name;
    const Cell* cell = sheet.cells().CellAt({1, 1});
    return cell->Kind() == CellKind::Empty ? Real(-999) : cell->Value();
  }

  // What was asked from now on.
  std::size_t Mark() { return app.terminal().reads().size(); }
  std::vector<std::string> AskedSince(std::size_t mark) { return app.terminal().Asked(mark); }
  // The file-name field of the current window's status row.
  std::string StatusName() {
    const SheetWindow& s = app.sheet();
    return app.TextAt(s.statusArea.x1 + 21, s.statusArea.y1, 59);
  }
  bool ShowsName(const std::string& name) {
    return StatusName().starts_with(fs::absolute(name).string());
  }
  char ChangedMark() {
    const SheetWindow& s = app.sheet();
    return app.CharAt(s.statusArea.x1 + 19, s.statusArea.y1);
  }

  ScratchDir here{ScratchDir::Enter};
  TestApp app{25, 80, ColourMode::Colour, false};
};

TEST_F(FileCommandsTest, SaveOfANeverSavedSheetAsksForAName) {
  ASSERT_TRUE(app.Start());
  app.Type("42\r");
  const std::size_t mark = Mark();
  app.Push({Key::F2});
  app.Type("budget\r");
  EXPECT_EQ(AskedSince(mark), std::vector<std::string>{FileToSave});
  EXPECT_EQ(A1Of("budget"), 42);
  EXPECT_EQ(app.sheet().fileName, "budget");
  EXPECT_TRUE(ShowsName("budget")) << StatusName();
  EXPECT_EQ(ChangedMark(), ' ');
}

TEST_F(FileCommandsTest, SaveOfALoadedSheetWritesItBackSilently) {
  MakeSheetFile("budget", "1");
  ASSERT_TRUE(app.Start({"budget"}));
  app.Type("5\r");
  EXPECT_EQ(ChangedMark(), '*');
  const std::size_t mark = Mark();
  app.Keys({Key::F2});
  EXPECT_TRUE(AskedSince(mark).empty());
  EXPECT_EQ(A1Of("budget"), 5);
  EXPECT_EQ(ChangedMark(), ' ');
}

TEST_F(FileCommandsTest, WriteToAnExistingFileAnsweredNoWritesNothing) {
  for (const KeyCode answer : {KeyCode{'n'}, Key::Esc, KeyCode{'x'}}) {
    TestApp fresh;
    Put("other", "keep");
    fresh.Type("7\r");
    const std::size_t mark = fresh.terminal().reads().size();
    fresh.Push({Key::AltF2});
    fresh.PushText("other\r");
    fresh.Keys({answer});
    EXPECT_EQ(fresh.terminal().Asked(mark), (std::vector<std::string>{FileToSave, Overwrite}));
    EXPECT_EQ(Get("other"), "keep");
    EXPECT_TRUE(fresh.sheet().fileName.empty());
    EXPECT_TRUE(fresh.sheet().changed);
  }
}

TEST_F(FileCommandsTest, WriteAnsweredYesTakesTheName) {
  ASSERT_TRUE(app.Start());
  Put("other", "old");
  app.Type("7\r");
  app.Push({Key::AltF2});
  app.Type("other\ry");
  EXPECT_EQ(A1Of("other"), 7);
  EXPECT_EQ(app.sheet().fileName, "other");
  EXPECT_TRUE(ShowsName("other"));
}

TEST_F(FileCommandsTest, EscAtFileToLoadAsksNothingMore) {
  ASSERT_TRUE(app.Start());
  app.Type("3\r");
  const std::size_t mark = Mark();
  app.Keys({Key::F3, Key::Esc});
  EXPECT_EQ(AskedSince(mark), std::vector<std::string>{FileToLoad});
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 3);
  EXPECT_TRUE(app.sheet().changed);
}

TEST_F(FileCommandsTest, LoadOfAMissingFileAsksTheSaveQuestionThenEmptiesTheSheet) {
  ASSERT_TRUE(app.Start());
  app.Type("3\r");
  const std::size_t mark = Mark();
  app.Push({Key::F3});
  app.PushText("missing\rn");
  app.Keys({Key::Esc});
  EXPECT_EQ(AskedSince(mark), (std::vector<std::string>{FileToLoad, SaveQuestion, CannotOpen}));
  EXPECT_EQ(app.sheet().cells().Count(), 0);
  EXPECT_TRUE(app.sheet().fileName.empty());
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_TRUE(StatusName().starts_with("No file"));
}

TEST_F(FileCommandsTest, LoadUsesTheNameAsTypedAndShowsTheSheetFromItsStart) {
  MakeSheetFile("budget", "1");
  MakeSheetFile("BUDGET", "2");
  ASSERT_TRUE(app.Start());
  app.Keys({Key::PgDn, Key::Right});
  app.Push({Key::F3});
  app.Type("budget\r");
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 1);
  EXPECT_EQ(app.sheet().fileName, "budget");
  EXPECT_EQ(app.sheet().cursor, (CellPos{1, 1}));
  EXPECT_EQ(app.sheet().visible.topLeft, (CellPos{1, 1}));
  EXPECT_TRUE(ShowsName("budget"));
  EXPECT_EQ(app.TextAt(1, 3, 16), "1         1.0000");
  EXPECT_EQ(app.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
}

TEST_F(FileCommandsTest, ZapThenSaveWritesTheEmptySheetOverItsFile) {
  MakeSheetFile("budget", "1");
  ASSERT_TRUE(app.Start({"budget"}));
  const std::size_t mark = Mark();
  app.Keys({'/', 's', 'z'});
  EXPECT_EQ(app.sheet().cells().Count(), 0);
  EXPECT_EQ(app.sheet().fileName, "budget");
  EXPECT_FALSE(app.sheet().changed);
  app.Keys({Key::F2});
  EXPECT_EQ(Get("budget").size(), static_cast<std::size_t>(SheetHeaderSize));
  for (const std::string& asked : AskedSince(mark)) {
    EXPECT_TRUE(asked.find("(Y/N)") == std::string::npos && asked.find(':') == std::string::npos)
        << asked;
  }
}

TEST_F(FileCommandsTest, ADamagedFileLoadsUnnamedAndChanged) {
  MakeSheetFile("budget", "1");
  Put("cut", Get("budget").substr(0, SheetHeaderSize + 9));
  MakeSheetFile("damaged", "1");
  Put("damaged", Get("damaged") + "trailing bytes");
  for (const char* name : {"cut", "damaged"}) {
    TestApp fresh;
    const std::size_t mark = fresh.terminal().reads().size();
    fresh.Push({Key::F3});
    fresh.PushText(std::string(name) + "\r");
    fresh.Keys({Key::Esc});
    EXPECT_EQ(fresh.terminal().Asked(mark),
              (std::vector<std::string>{
                  FileToLoad, "The file is damaged: only part of it was read. Press ESC."}))
        << name;
    EXPECT_TRUE(fresh.sheet().fileName.empty()) << name;
    EXPECT_TRUE(fresh.sheet().changed) << name;
    const SheetWindow& s = fresh.sheet();
    EXPECT_EQ(fresh.CharAt(s.statusArea.x1 + 19, s.statusArea.y1), '*') << name;
    // F2 must ask for a name: the fuller original is never replaced silently.
    const std::size_t save = fresh.terminal().reads().size();
    fresh.Keys({Key::F2, Key::Esc});
    EXPECT_EQ(fresh.terminal().Asked(save), std::vector<std::string>{FileToSave}) << name;
  }
  EXPECT_EQ(A1Of("damaged"), 1);
}

// A sheet whose file lies in a directory that went away: its save fails ("Cannot open file").
class FailedSaveTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    fs::create_directory("gone");
    MakeSheetFile("gone/budget", "1");
    ASSERT_TRUE(app.Start({"gone/budget"}));
    app.Type("5\r");
    fs::remove_all("gone");
    ASSERT_TRUE(app.sheet().changed);
  }
  // The sheet is still there, with its change and its name.
  void ExpectSheetKept(const char* what) {
    EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 5) << what;
    EXPECT_TRUE(app.sheet().changed) << what;
    EXPECT_EQ(app.sheet().fileName, "gone/budget") << what;
  }
};

TEST_F(FailedSaveTest, CloseLoadAndZapAreCancelled) {
  MakeSheetFile("other", "9");
  struct Case {
    const char* what;
    std::function<void(TestApp&)> start;  // queues the command's keys up to its save question
  };
  const Case cases[] = {
      {"Close", [](TestApp& a) { a.Push({Key::F4}); }},
      {"Load",
       [](TestApp& a) {
         a.Push({Key::F3});
         a.PushText("other\r");
       }},
      {"Zap",
       [](TestApp& a) {
         a.Push({'/', 's', 'z'});
       }},
  };
  for (const Case& c : cases) {
    const std::size_t mark = Mark();
    c.start(app);
    app.Keys({'y', Key::Esc});
    const std::vector<std::string> asked = AskedSince(mark);
    ASSERT_GE(asked.size(), 2u) << c.what;
    EXPECT_EQ(asked[asked.size() - 2], SaveQuestion) << c.what;
    EXPECT_EQ(asked.back(), CannotOpen) << c.what;
    ExpectSheetKept(c.what);
  }
}

TEST_F(FailedSaveTest, ShutdownAsksAgainUntilSavedOrDeclined) {
  EXPECT_TRUE(app.Keys({Key::AltX}));
  const std::size_t mark = Mark();
  app.Push({'y', Key::Esc, 'y', Key::Esc, 'n'});
  EXPECT_TRUE(app.Shutdown());
  EXPECT_EQ(AskedSince(mark), (std::vector<std::string>{SaveQuestion, CannotOpen, SaveQuestion,
                                                        CannotOpen, SaveQuestion}));
  EXPECT_EQ(app.application.firstSheet, nullptr);
}

// ESC inside the save's own questions, after a yes to saving, cancels the whole command:
// the sheet stays with its change and its file keeps its old contents.
TEST_F(FileCommandsTest, EscAfterAYesToSavingCancelsTheCommand) {
  MakeSheetFile("other", "9");
  struct Case {
    const char* what;
    bool named;                           // loaded from "budget"; otherwise never saved
    std::function<void(TestApp&)> start;  // queues the command's keys up to its save question
    std::string lastQuestion;             // the question ESC answers
  };
  const auto close = [](TestApp& a) { a.Push({Key::F4}); };
  const auto load = [](TestApp& a) {
    a.Push({Key::F3});
    a.PushText("other\r");
  };
  const auto zap = [](TestApp& a) { a.Push({'/', 's', 'z'}); };
  const Case cases[] = {
      {"Close, ESC at overwrite", true, close, Overwrite},
      {"Load, ESC at overwrite", true, load, Overwrite},
      {"Zap, ESC at overwrite", true, zap, Overwrite},
      {"Close, ESC at the name", false, close, FileToSave},
      {"Load, ESC at the name", false, load, FileToSave},
      {"Zap, ESC at the name", false, zap, FileToSave},
  };
  for (const Case& c : cases) {
    MakeSheetFile("budget", "1");
    TestApp fresh{25, 80, ColourMode::Colour, false};
    ASSERT_TRUE(fresh.Start(c.named ? std::vector<std::string>{"budget"}
                                    : std::vector<std::string>{}))
        << c.what;
    fresh.Type("5\r");
    const std::size_t mark = fresh.terminal().reads().size();
    c.start(fresh);
    fresh.Keys({'y', Key::Esc});
    const std::vector<std::string> asked = fresh.terminal().Asked(mark);
    ASSERT_FALSE(asked.empty()) << c.what;
    EXPECT_EQ(asked.back(), c.lastQuestion) << c.what;
    EXPECT_EQ(fresh.sheet().cells().CellAt({1, 1})->Value(), 5) << c.what;
    EXPECT_TRUE(fresh.sheet().changed) << c.what;
    EXPECT_EQ(fresh.sheet().fileName, c.named ? "budget" : "") << c.what;
    EXPECT_EQ(A1Of("budget"), 1) << c.what;
  }
}

TEST_F(FileCommandsTest, EscAfterAYesToSavingCancelsTheShutdown) {
  MakeSheetFile("first", "1");
  MakeSheetFile("second", "2");
  ASSERT_TRUE(app.Start({"first", "second"}));
  app.Keys({Key::F6});                 // to the first
  app.Type("10\r");                   // changed
  app.Keys({Key::F6});                 // to the second
  app.Type("20\r");                   // changed
  EXPECT_TRUE(app.Keys({Key::AltX}));
  // The first is declined and goes; at the second, yes and then ESC at the overwrite question.
  app.Push({'n', 'y', Key::Esc});
  bool done = true;
  ASSERT_TRUE(app.console().Run([&] { done = app.application.Done(); }));
  EXPECT_FALSE(done);
  EXPECT_FALSE(app.application.quitRequested);
  ASSERT_EQ(app.application.sheetCount, 1);
  EXPECT_EQ(&app.sheet(), app.application.firstSheet);
  EXPECT_EQ(app.sheet().fileName, "second");
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 20);
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_EQ(A1Of("second"), 2);
  // The one window is laid out again over the rows of both.
  EXPECT_EQ(app.sheet().number, 1);
  EXPECT_EQ(app.sheet().statusArea.y1, 22);
  // The program goes on: the next quit asks again, and this time the sheet is saved.
  EXPECT_TRUE(app.Keys({Key::AltX}));
  app.Push({'y', 'y'});
  EXPECT_TRUE(app.Shutdown());
  EXPECT_EQ(A1Of("second"), 20);
}

// The shutdown's save questions short of memory anywhere (operator new failing at every call
// in turn): no std::bad_alloc leaves the shutdown. It ends (the sheet saved), or it stops with
// the sheet still there with its change, and the program goes on.
TEST_F(FileCommandsTest, AShutdownShortOfMemoryEndsOrKeepsTheSheet) {
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    MakeSheetFile("kept", "1");
    TestApp local{25, 80, ColourMode::Colour, false};
    ASSERT_TRUE(local.Start({"kept"}));
    local.Type("20\r");
    EXPECT_TRUE(local.Keys({Key::AltX}));
    // As a user would answer: ESC to an error line, yes to the save question (asked again
    // after a save that failed) and to the overwrite question.
    int answers = 0;
    local.terminal().SetRefill([&] {
      if (++answers > 12) return false;
      const std::string rows = local.console().RowText(24) + local.console().RowText(25);
      if (rows.find("Press ESC") != std::string::npos) {
        local.terminal().PushKeys({Key::Esc});
      } else if (rows.find("(Y/N)") != std::string::npos) {
        local.terminal().PushKeys({'y'});
      } else {
        local.terminal().PushKeys({Key::Esc});
      }
      return true;
    });
    bool done = false;
    std::size_t failures;
    {
      NewFailureScope failing;
      failing.FailCall(n);
      bool returned = false;
      EXPECT_NO_THROW(returned = local.console().Run([&] { done = local.application.Done(); }));
      EXPECT_TRUE(returned);
      failures = failing.failures();
    }
    if (done) {
      EXPECT_EQ(A1Of("kept"), 20);
    } else {
      ASSERT_EQ(local.application.sheetCount, 1);
      EXPECT_EQ(local.sheet().cells().CellAt({1, 1})->Value(), 20);
      EXPECT_FALSE(local.application.quitRequested);
    }
    if (failures == 0) break;
  }
}

TEST_F(FileCommandsTest, ShutdownAsksSheetBySheetWithEachOneCurrent) {
  MakeSheetFile("first", "1");
  MakeSheetFile("second", "2");
  MakeSheetFile("third", "3");
  ASSERT_TRUE(app.Start({"first", "second", "third"}));
  app.Type("30\r");                    // the third, current, changed
  app.Keys({Key::F6});                 // to the first
  app.Type("10\r");                    // changed
  EXPECT_TRUE(app.Keys({Key::AltX}));  // the second stays unchanged
  const std::size_t mark = Mark();
  app.Push({'y', 'y', 'n'});
  EXPECT_TRUE(app.Shutdown());
  EXPECT_EQ(AskedSince(mark), (std::vector<std::string>{SaveQuestion, Overwrite, SaveQuestion}));
  EXPECT_EQ(A1Of("first"), 10);
  EXPECT_EQ(A1Of("second"), 2);
  EXPECT_EQ(A1Of("third"), 3);
}

TEST_F(FileCommandsTest, CommandLineFilesThatCannotBeReadLeaveEmptyWindows) {
  MakeSheetFile("one", "1");
  MakeSheetFile("three", "3");
  app.Push({Key::Esc});
  ASSERT_TRUE(app.Start({"one", "missing", "three"}));
  EXPECT_EQ(app.terminal().Asked(), std::vector<std::string>{CannotOpen});
  EXPECT_EQ(app.application.sheetCount, 3);
  EXPECT_EQ(app.sheet(1).cells().CellAt({1, 1})->Value(), 1);
  EXPECT_EQ(app.sheet(2).cells().Count(), 0);
  EXPECT_TRUE(app.sheet(2).fileName.empty());
  EXPECT_EQ(app.sheet(3).cells().CellAt({1, 1})->Value(), 3);
  EXPECT_EQ(app.application.currentSheet, &app.sheet(3));
}

TEST_F(FileCommandsTest, ACommandLineNameIsUsedWhole) {
  const std::string name(120, 'n');  // longer than a typed name may be
  MakeSheetFile(name, "1");
  ASSERT_TRUE(app.Start({name}));
  EXPECT_EQ(app.sheet().fileName, name);
  app.PushText("4\r");
  app.Keys({Key::F2});
  EXPECT_EQ(A1Of(name), 4);
  EXPECT_FALSE(fs::exists(name.substr(0, 79)));
}

TEST_F(FileCommandsTest, ATypedNameKeepsTheEditorsLimitOf79) {
  ASSERT_TRUE(app.Start());
  app.Type("8\r");
  app.Push({Key::AltF2});
  app.Type(std::string(79, 'w') + "xyz\r");
  EXPECT_EQ(app.sheet().fileName, std::string(79, 'w'));
  EXPECT_EQ(A1Of(std::string(79, 'w')), 8);
}

TEST_F(FileCommandsTest, OpenLoadAddsAWindowWithTheFile) {
  MakeSheetFile("budget", "6");
  ASSERT_TRUE(app.Start());
  app.Push({Key::AltF3});
  app.Type("budget\r");
  EXPECT_EQ(app.application.sheetCount, 2);
  EXPECT_EQ(app.application.currentSheet, &app.sheet(2));
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Value(), 6);
  EXPECT_TRUE(ShowsName("budget"));
}

// Whatever allocation fails during Load or Zap, the window holds a whole sheet: the old one
// as it was, or the new one complete (or, for a load cut short by memory, marked damaged).
TEST_F(FileCommandsTest, LackOfMemoryNeverLeavesAHalfBuiltSheet) {
  MakeSheetFile("old", "1");
  MakeSheetFile("new", "7");
  struct Case {
    const char* what;
    std::function<void(TestApp&)> run;
  };
  const Case cases[] = {
      {"Load",
       [](TestApp& a) {
         a.Push({Key::F3});
         a.PushText("new\r");
       }},
      {"Zap",
       [](TestApp& a) {
         a.Push({'/', 's', 'z'});
       }},
  };
  for (const Case& c : cases) {
    bool completed = false;
    for (std::size_t n = 1; n < 200 && !completed; ++n) {
      TestApp fresh(25, 80, ColourMode::Colour, false);
      ASSERT_TRUE(fresh.Start({"old"}));
      SheetWindow* before = &fresh.sheet();
      c.run(fresh);
      for (int i = 0; i < 6; ++i) fresh.Push({Key::Esc});  // for "Out of memory" and more
      AllocFailureScope failing;
      failing.FailRequest(n);
      fresh.RunLoop();
      completed = failing.failures() == 0;
      const SheetWindow& now = fresh.sheet();
      ASSERT_TRUE(now.initialised()) << c.what << " " << n;
      // Zap empties the sheet in place (its history keeps the old contents).
      const bool zapped = std::string(c.what) == "Zap" && now.cells().Count() == 0;
      if (&now == before && !zapped) {
        EXPECT_EQ(now.cells().CellAt({1, 1})->Value(), 1) << c.what << " " << n;
        EXPECT_EQ(now.fileName, "old") << c.what << " " << n;
        EXPECT_FALSE(now.changed) << c.what << " " << n;
      } else if (now.fileName.empty()) {
        EXPECT_TRUE(now.changed) << c.what << " " << n;  // a load cut short: damaged
      } else if (std::string(c.what) == "Load") {
        EXPECT_EQ(now.fileName, "new") << n;
        EXPECT_EQ(now.cells().CellAt({1, 1})->Value(), 7) << n;
      } else {
        EXPECT_EQ(now.fileName, "old") << n;
        EXPECT_EQ(now.cells().Count(), 0) << n;
      }
    }
    EXPECT_TRUE(completed) << c.what;
  }
}

}  // namespace
}  // namespace quorex
