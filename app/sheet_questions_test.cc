// The window's load and save with their progress and messages, and the save question
// (app/sheet_questions.cc). The file's reading and writing are io/native_file_test.cc's.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sheet_window.h"
#include "app/test_sheet_window.h"
#include "console/keys.h"
#include "console/message_line.h"
#include "sheet/test_sheet_files.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// The window fixture with a directory of its own for files.
using SheetQuestionsTest = SheetFilesOf<WindowFixture>;

TEST_F(SheetQuestionsTest, LoadShowsWhyAFileWasNotRead) {
  struct Case {
    const char* what;
    Bytes file;  // "" with `missing`: no file at all
    bool missing;
    const char* message;
  };
  const Case cases[] = {
      {"missing", "", true, "Cannot open file. Press ESC."},
      {"text", "hello\n", false, "Not a Quorex v2.0 spreadsheet file. Press ESC."},
      {"damaged", File(1, 1, 0, 0, 2, ValueCellBytes(1, 1)), false,
       "The file is damaged: only part of it was read. Press ESC."},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Removes the file of the case before, so that `missing` holds wherever such a case stands in
    // the table.
    fs::remove(Path("file"), ignored);
    if (!c.missing) Put(Path("file"), c.file);
    // Left without Init, because a load constructs the contents itself.
    SheetWindow loaded;
    console.PushKeys({Key::Esc});
    ASSERT_TRUE(console.Run([&] { loaded.Load(Path("file"), ShowError); })) << c.what;
    ASSERT_FALSE(console.terminal().reads().empty());
    // The last read is the one that waited at the error line, so its bottom row holds the message.
    // The first two texts come from the load's status, the third from its damage.
    EXPECT_EQ(console.terminal().reads().back().bottomRow, c.message) << c.what;
  }
}

TEST_F(SheetQuestionsTest, SaveToNamesTheSheetOnlyWhenItSaved) {
  Fill();
  sheet.SetChanged(true);
  fs::create_directory(Path("folder"));
  console.PushKeys({Key::Esc});
  // Starts as the opposite of the expected result, so a SaveTo that never ran would be noticed.
  bool saved = true;
  ASSERT_TRUE(console.Run([&] { saved = sheet.SaveTo(Path("folder"), ShowError); }));
  EXPECT_FALSE(saved);
  EXPECT_EQ(console.terminal().reads().back().bottomRow, "Cannot open file. Press ESC.");
  EXPECT_TRUE(sheet.fileName.empty());
  EXPECT_TRUE(sheet.changed);

  // No key is queued: a successful save has no message to wait at.
  ASSERT_TRUE(console.Run([&] { saved = sheet.SaveTo(Path("good"), ShowError); }));
  EXPECT_TRUE(saved);
  EXPECT_EQ(sheet.fileName, Path("good"));
  EXPECT_FALSE(sheet.changed);
  EXPECT_EQ(Get(Path("good")), TableBytes());
}

TEST_F(SheetQuestionsTest, ASaveThatTakesAWhileShowsItsProgress) {
  Fill();
  console.terminal().Advance(ProgressDelayMs);  // long enough for the progress to show
  ASSERT_TRUE(sheet.SaveTo(Path("budget"), ShowError));
  // The screen last presented still carries the message, while the console's own row is already
  // blank because SaveTo clears the progress before it returns.
  EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 21), "Saving spreadsheet...");
  EXPECT_EQ(console.RowText(24), std::string(80, ' '));
}

TEST_F(SheetQuestionsTest, ADeviceIsNeverWrittenOver) {
  console.PushKeys({Key::Esc});
  sheet.SetChanged(true);
  // The device accepts and drops whatever is written, so a plain write would succeed and mark the
  // sheet unchanged with its data gone.
  ASSERT_TRUE(console.Run([&] { sheet.SaveTo("/dev/null", ShowError); }));
  EXPECT_EQ(console.terminal().reads().back().bottomRow, "Cannot open file. Press ESC.");
  EXPECT_TRUE(sheet.changed);
}

TEST_F(SheetQuestionsTest, DiskFullIsShownAndKeepsTheNameAndTheChanges) {
  // The 200-character label makes the file larger than the 100-byte limit set below.
  ASSERT_TRUE(Enter("A1", "'" + std::string(200, 'x')));
  sheet.fileName = Path("BUDGET");
  sheet.SetChanged(true);
  Put(Path("other"), "old");
  // The size limit holds for the whole process, and a lowered hard limit cannot normally be raised
  // again, so it is set in a child. The child reports by exit status, as its test failures would
  // not reach the parent: 100 for the limit, 101 for an unfinished run, 1 for a wrong result. It
  // leaves through _exit so that it never returns into the test runner.
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit fileSize{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(100);
    console.PushKeys({Key::Esc});
    bool saved = true;
    if (!console.Run([&] { saved = sheet.SaveTo(Path("other"), ShowError); })) ::_exit(101);
    const bool told = console.terminal().reads().back().bottomRow == "Disk full. Press ESC.";
    ::_exit(!saved && told && sheet.changed && sheet.fileName == Path("BUDGET") ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by the signal for exceeding the file size fails here too, since WIFEXITED is
  // then false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Get(Path("other")), "old");
  // Besides the old contents being kept, no partly written file may be left in the directory.
  EXPECT_EQ(Names(), std::vector<std::string>{"other"});
}

TEST_F(SheetQuestionsTest, TheSaveQuestion) {
  const std::string Save = "Save spreadsheet (Y/N)?";
  const std::string Overwrite = "The file exists.  Overwrite it (Y/N)?";
  const std::string FileToSave = "File to save:";
  struct Case {
    const char* what;
    bool changed;
    bool named;  // named BUDGET, a file that exists
    std::vector<KeyCode> keys;
    SaveAnswer answer;
    std::vector<std::string> asked;
    const char* written;  // the file that holds the sheet afterwards, or ""
  };
  // ESC at the first question counts as no and gives Declined, but after a yes it gives Cancelled.
  // N at the overwrite question clears the name, so the prompt that follows starts empty and a
  // bare Enter there gives Declined.
  const Case cases[] = {
      {"no changes", false, true, {}, SaveAnswer::Saved, {}, ""},
      {"no", true, true, {'n'}, SaveAnswer::Declined, {Save}, ""},
      {"ESC", true, true, {Key::Esc}, SaveAnswer::Declined, {Save}, ""},
      {"yes, overwrite", true, true, {'y', 'Y'}, SaveAnswer::Saved, {Save, Overwrite}, "BUDGET"},
      {"yes, not over it, no name",
       true,
       true,
       {'y', 'n', Key::Enter},
       SaveAnswer::Declined,
       {Save, Overwrite, FileToSave},
       ""},
      {"yes, ESC at overwrite",
       true,
       true,
       {'y', Key::Esc},
       SaveAnswer::Cancelled,
       {Save, Overwrite},
       ""},
      {"yes, another name",
       true,
       true,
       {'y', 'n', 'o', 't', 'h', 'e', 'r', Key::Enter},
       SaveAnswer::Saved,
       {Save, Overwrite, FileToSave},
       "other"},
      {"unnamed, a new name",
       true,
       false,
       {'y', 'n', 'e', 'w', Key::Enter},
       SaveAnswer::Saved,
       {Save, FileToSave},
       "new"},
      {"unnamed, ESC at the name",
       true,
       false,
       {'y', Key::Esc},
       SaveAnswer::Cancelled,
       {Save, FileToSave},
       ""},
  };
  const Bytes old = "the old BUDGET";
  for (const Case& c : cases) {
    Remove("other");
    Remove("new");
    Put(Path("BUDGET"), old);
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A1", "42"));
    sheet.fileName = c.named ? Path("BUDGET") : "";
    // Set after Enter, so that entering the cell does not decide the flag and "no changes" can
    // start unchanged.
    sheet.changed = c.changed;
    // Names typed at the prompt are taken in the fixture's directory.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    // The console is shared by the cases, so the questions are compared from this read onwards.
    const std::size_t from = console.terminal().reads().size();
    for (KeyCode key : c.keys) console.PushKeys({key});
    // No case expects Failed, so an answer that was never assigned cannot pass.
    SaveAnswer answer = SaveAnswer::Failed;
    const bool ended = console.Run([&] { answer = sheet.AskSave(ShowError); });
    // Restored before the assertions, because a failed ASSERT returns at once and would leave the
    // process in the fixture's directory.
    fs::current_path(cwd);
    ASSERT_TRUE(ended) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(console.terminal().Asked(from), c.asked) << c.what;
    for (const char* file : {"BUDGET", "other", "new"}) {
      // An empty `written` matches none of the names, so BUDGET must then hold its old bytes and
      // the other two must not exist.
      const bool expected = std::string(c.written) == file;
      if (expected) {
        EXPECT_EQ(Get(Path(file)), TableBytes()) << c.what;
        EXPECT_FALSE(sheet.changed) << c.what;
      } else if (std::string(file) == "BUDGET") {
        EXPECT_EQ(Get(Path(file)), old) << c.what;
      } else {
        EXPECT_FALSE(fs::exists(Path(file))) << c.what;
      }
    }
    if (c.answer == SaveAnswer::Declined || c.answer == SaveAnswer::Cancelled) {
      EXPECT_TRUE(sheet.changed) << c.what;
    }
  }
}

TEST_F(SheetQuestionsTest, AFailedSaveIsTheQuestionsAnswer) {
  fs::create_directory(Path("folder"));
  sheet.fileName = Path("folder");  // exists, and cannot be replaced
  sheet.SetChanged(true);
  // The first Y agrees to save, the second to overwrite, as the folder exists under the sheet's
  // name; ESC ends the error line.
  console.PushKeys({'y', 'y', Key::Esc});
  SaveAnswer answer = SaveAnswer::Saved;
  ASSERT_TRUE(console.Run([&] { answer = sheet.AskSave(ShowError); }));
  EXPECT_EQ(answer, SaveAnswer::Failed);
  EXPECT_EQ(console.terminal().reads().back().bottomRow, "Cannot open file. Press ESC.");
  // The name and the changed flag survive the failure, so the sheet can still be saved later.
  EXPECT_EQ(sheet.fileName, Path("folder"));
  EXPECT_TRUE(sheet.changed);
}

}  // namespace
}  // namespace quorex
