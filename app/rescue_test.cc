#include "app/rescue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/test_files.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "console/terminal_gone.h"
#include "io/native_file.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

// The contents text of the cell at pos, "" when there is none.
std::string Contents(const SheetWindow& sheet, CellPos pos) {
  const Cell* cell = sheet.cells().CellAt(pos);
  if (cell == sharedEmptyCell) return {};
  CellContents contents;
  CopyContents(*cell, contents);
  return std::string(contents.text.View());
}

// A changed sheet with a number in A1 and a label in B1, in a scratch directory that is the
// current one.
class HangUpTest : public ::testing::Test {
 protected:
  HangUpTest() {
    app.Type("42\r");
    app.Keys({Key::Right});
    app.Type("'kept\r");
  }
  // The sheet holds what was typed.
  void ExpectKept(const SheetWindow& sheet) {
    EXPECT_EQ(sheet.cells().CellAt(CellPos{1, 1})->Value(), 42);
    EXPECT_EQ(Contents(sheet, CellPos{2, 1}), "'kept");
  }
  ScratchDir scratch{ScratchDir::Enter};
  TestApp app;
};

// The terminal hangs up while each kind of question waits: the question ends as cancelled,
// nothing is destroyed (the save questions inside Load, Close and Zap are no "no"), and the
// main loop ends by itself.
TEST_F(HangUpTest, EveryKindOfWaitEndsAndKeepsTheSheet) {
  struct Case {
    const char* waiting;
    std::vector<KeyCode> keys;
  };
  const std::vector<Case> cases = {
      {"the main loop", {}},
      {"a menu", {Key::F10, 'B'}},
      {"the cell editor", {'1', '2'}},
      {"a cell name", {Key::F5, 'C'}},
      {"a file name", {Key::F3, 'x'}},
      {"the save question of Load", {Key::F3, 'x', '\r'}},
      {"the save question of Close", {Key::F4}},
      {"the save question of Zap", {Key::F10, 'S', 'Z'}},
      {"the file name of the save question", {Key::F4, 'y'}},
      {"a yes-no question", {Key::Ins, Key::F10, 'B', 'C', 'C', '3', '\r'}},
      {"the error line", {'(', '1', '\r'}},
      {"the quit question", {Key::Esc}},
      {"the help viewer", {Key::F1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    for (KeyCode key : c.keys) app.console().PushKeys({key});
    app.terminal().PushHangUp();
    EXPECT_TRUE(app.RunLoop());  // the loop ended by itself
    EXPECT_TRUE(TerminalGone());
    EXPECT_EQ(TerminalGoneSignal(), SIGHUP);
    ASSERT_EQ(app.application.sheetCount, 1);
    ExpectKept(app.sheet());
    EXPECT_TRUE(app.sheet().changed);
    ForgetTerminalGone();
    app.terminal().DropKeys();
    app.Keys({Key::Esc, Key::Esc});  // whatever is still shown ends
  }
}

TEST_F(HangUpTest, TheShutdownsSaveQuestionKeepsTheSheetsForTheRescue) {
  app.Push({Key::AltX});
  app.terminal().PushHangUp();
  EXPECT_TRUE(app.RunLoop());
  EXPECT_TRUE(app.Shutdown());
  ASSERT_EQ(app.application.sheetCount, 1);
  ExpectKept(app.sheet());
}

TEST_F(HangUpTest, TheChangedSheetIsWrittenToItsRescueFile) {
  const RescueReport report = RescueChangedSheets(app.application);
  ASSERT_EQ(report.written, std::vector<std::string>{"unnamed-1.rescue"});
  EXPECT_EQ(RescueMessage(report),
            "quorex: the terminal went away; unsaved changes written to unnamed-1.rescue");
  // Name and changed flag stay; the file loads with the cells.
  EXPECT_TRUE(app.sheet().fileName.empty());
  EXPECT_TRUE(app.sheet().changed);
  SheetWindow copy;
  ASSERT_EQ(ReadNativeFile(copy, "unnamed-1.rescue").status, LoadStatus::Loaded);
  ExpectKept(copy);
  // A name that is taken is never replaced: the next rescue gets -2.
  EXPECT_EQ(RescueChangedSheets(app.application).written,
            std::vector<std::string>{"unnamed-1-2.rescue"});
}

TEST_F(HangUpTest, SheetsWithoutChangesNeedNoFile) {
  app.sheet().changed = false;
  const RescueReport report = RescueChangedSheets(app.application);
  EXPECT_TRUE(report.written.empty());
  EXPECT_EQ(RescueMessage(report), "");
  EXPECT_EQ(scratch.EntryCount(), 0);
}

TEST_F(HangUpTest, TwoWindowsOnOneFileGetTwoFilesAndAnUnwritablePlaceTheHome) {
  ScratchDir home;
  const char* savedHome = std::getenv("HOME");
  const std::string oldHome = savedHome != nullptr ? savedHome : "";
  ::setenv("HOME", home.path().c_str(), 1);
  app.sheet().fileName = "work.qxs";
  app.Keys({Key::F10, 'S', 'O', 'N'});  // a second window
  ASSERT_EQ(app.application.sheetCount, 2);
  app.Type("'other\r");
  app.sheet().fileName = "work.qxs";
  SheetWindow& third = app.sheet();
  app.Keys({Key::F10, 'S', 'O', 'N'});
  app.Type("'far\r");
  app.sheet().fileName = "/no/such/folder/far.qxs";
  const RescueReport report = RescueChangedSheets(app.application);
  EXPECT_EQ(report.written, (std::vector<std::string>{"work.qxs.rescue", "work.qxs-2.rescue",
                                                      (home.path() / "far.qxs.rescue").string()}));
  EXPECT_TRUE(report.lost.empty());
  EXPECT_EQ(third.fileName, "work.qxs");
  EXPECT_TRUE(fs::exists(home.path() / "far.qxs.rescue"));
  if (savedHome != nullptr) {
    ::setenv("HOME", oldHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// A rescue file is as private as its sheet's file: it takes that file's permission bits,
// whatever the umask; a sheet without a file gets 0600.
TEST_F(HangUpTest, RescueFilesTakeTheModeOfTheSheetsFile) {
  const mode_t savedMask = ::umask(022);
  struct Case {
    const char* name;  // the sheet's file, "" for none
    mode_t mode;       // its bits
    mode_t expected;   // the rescue file's bits
  };
  const Case cases[] = {{"private.qxs", 0600, 0600},
                        {"group.qxs", 0640, 0640},
                        {"open.qxs", 0664, 0664},
                        {"", 0, 0600}};
  for (const Case& c : cases) {
    app.sheet().fileName = c.name;
    if (*c.name != '\0') {
      ASSERT_TRUE(WriteNativeFile(app.sheet(), c.name).ok());
      ASSERT_EQ(::chmod(c.name, c.mode), 0);
    }
    app.sheet().changed = true;
    const RescueReport report = RescueChangedSheets(app.application);
    ASSERT_EQ(report.written.size(), 1u) << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(report.written[0].c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.name;
  }
  ::umask(savedMask);
}

// The message tells what ended the program: a hang-up is the terminal going away, the other
// ending signals were sent.
TEST_F(HangUpTest, TheMessageNamesWhatEndedTheProgram) {
  const RescueReport report{{"unnamed-1.rescue"}, {}};
  const std::pair<int, const char*> cases[] = {
      {SIGHUP, "quorex: the terminal went away; unsaved changes written to unnamed-1.rescue"},
      {SIGTERM, "quorex: ended by SIGTERM; unsaved changes written to unnamed-1.rescue"},
      {SIGINT, "quorex: ended by SIGINT; unsaved changes written to unnamed-1.rescue"},
      {SIGQUIT, "quorex: ended by SIGQUIT; unsaved changes written to unnamed-1.rescue"},
  };
  for (const auto& [signal, text] : cases) {
    ForgetTerminalGone();
    NoteTerminalGone(signal);
    EXPECT_EQ(RescueMessage(report), text) << signal;
  }
  ForgetTerminalGone();
}

// An exception nothing caught ends the program through std::terminate: the changed sheet is
// written to its rescue file first, then the program aborts as before.
TEST_F(HangUpTest, AFatalEndWritesTheRescueFilesFirst) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallRescueOnTerminate(app.application);
    std::terminate();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  SheetWindow copy;
  ASSERT_EQ(ReadNativeFile(copy, "unnamed-1.rescue").status, LoadStatus::Loaded);
  ExpectKept(copy);
}

}  // namespace
}  // namespace quorex
