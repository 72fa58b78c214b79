#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sheet_window.h"
#include "app/test_sheet_window.h"
#include "base/test_files.h"
#include "base/test_spooler.h"
#include "base/text_conv.h"
#include "console/keys.h"
#include "console/message_line.h"
#include "io/print.h"

namespace quorex {
namespace {

// The Print command on a sheet whose last used cell is J70 (four pages without borders), in
// a scratch directory that is also the current directory while the test runs.
class PrintDialogTest : public WindowFixture {
 protected:
  PrintDialogTest() : scratch(ScratchDir::Enter), dir(scratch.path()) {
    EXPECT_TRUE(Enter("A1", "'First page"));
    EXPECT_TRUE(Enter("J70", "70"));
  }

  // Types the answers (a text; "\r" is Enter, "\x1b" ESC) and runs Print. True when it
  // returned by itself, false when it waited for a further key (an error waiting for ESC).
  bool PrintWith(std::string_view answers) {
    PushAnswers(answers);
    return console.Run([&] { sheet.Print(ShowError); });
  }
  // Queues the answers; the print after the last one works long enough for the progress
  // messages to reach the terminal.
  void PushAnswers(std::string_view answers) {
    if (answers.empty()) return;
    console.PushText(answers.substr(0, answers.size() - 1));
    console.terminal().PushKeysTaking(ProgressDelayMs, {static_cast<uint8_t>(answers.back())});
  }
  std::string Pages(PrintOptions options) {
    StringSink sink;
    PrintSheet(sheet, sink, options);
    return sink.bytes;
  }
  // The bottom row as last presented: while an error waits for its ESC, the error line.
  std::string ErrorLine() { return console.terminal().presented().RowText(25); }
  static std::string ErrorText(const std::string& message) {
    return CentreText(message + ". Press ESC.", 79) + " ";
  }
  // Files in the scratch directory, so that no temporary file is left unseen.
  int FileCount() const { return scratch.EntryCount(); }

  ScratchDir scratch;
  std::filesystem::path dir;
};

TEST_F(PrintDialogTest, AFileGetsThePagesOfTheChosenLayout) {
  struct Case {
    const char* answers;
    PrintOptions options;
  } cases[] = {{"out.txt\rNN", {false, false}},
               {"out.txt\rYNY", {false, true}},  // Y: overwrite the file of the case before
               {"out.txt\rYYN", {true, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    EXPECT_TRUE(PrintWith(c.answers));
    EXPECT_TRUE(ReadFile(dir / "out.txt") == Pages(c.options));
    EXPECT_EQ(FileCount(), 1);
    // The progress showed the last page; the message line is blank afterwards.
    const std::string last = c.options.compressed ? "2" : "4";
    EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 18),
              "Printing page " + last + "...");
    EXPECT_EQ(console.RowText(24), std::string(80, ' '));
  }
  // The first byte of a compressed print is 15.
  EXPECT_EQ(ReadFile(dir / "out.txt")[0], '\x0f');
}

TEST_F(PrintDialogTest, NoToTheOverwriteQuestionAsksForANameAgain) {
  std::ofstream(dir / "old.txt") << "keep me";
  EXPECT_FALSE(PrintWith("old.txt\rN"));
  EXPECT_EQ(console.RowText(24).substr(0, 36), "File to print to (ENTER = Printer): ");
  EXPECT_TRUE(PrintWith("old.txt\rNnew.txt\rNN"));
  EXPECT_EQ(ReadFile(dir / "old.txt"), "keep me");
  EXPECT_TRUE(ReadFile(dir / "new.txt") == Pages({}));
}

TEST_F(PrintDialogTest, EscAtAnyQuestionEndsWithNothingWritten) {
  std::ofstream(dir / "old.txt") << "keep me";
  for (const char* answers : {"\x1b", "old.txt\r\x1b", "new.txt\r\x1b", "new.txt\rN\x1b"}) {
    SCOPED_TRACE(answers);
    EXPECT_TRUE(PrintWith(answers));
    EXPECT_EQ(ReadFile(dir / "old.txt"), "keep me");
    EXPECT_EQ(FileCount(), 1);
  }
}

TEST_F(PrintDialogTest, EscDuringThePrintStopsAfterTheCurrentPage) {
  // To a file: what was written is dropped, the old file stays, and the user is told so.
  std::ofstream(dir / "old.txt") << "keep me";
  PushAnswers("old.txt\rYNN");
  console.PushTypeAhead({'x', Key::Esc});
  console.PushKeys({Key::Esc});
  const std::size_t mark = console.terminal().reads().size();
  EXPECT_TRUE(console.Run([&] { sheet.Print(ShowError); }));
  EXPECT_EQ(ReadFile(dir / "old.txt"), "keep me");
  EXPECT_EQ(FileCount(), 1);
  ASSERT_GT(console.terminal().reads().size(), mark);
  EXPECT_EQ(console.terminal().reads().back().bottomRow,
            "Printing stopped: nothing written. Press ESC.");
  // To the printer: the spooler keeps the page it was sent.
  StandInSpooler spooler;
  spooler.Install("lp");
  console.PushText("\rNN");
  console.PushTypeAhead({Key::Esc});
  EXPECT_TRUE(console.Run([&] { sheet.Print(ShowError); }));
  const std::string pages = Pages({});
  EXPECT_TRUE(spooler.Input() == pages.substr(0, pages.find('\f') + 1));
}

TEST_F(PrintDialogTest, ThePrinterIsAnEmptyAnswerOrPrnInAnyCase) {
  StandInSpooler spooler;
  spooler.Install("lp");
  // A file called prn does not matter: no overwrite question, and it is never written.
  std::ofstream(dir / "prn") << "a file";
  for (const char* answers : {"\rNY", "prn\rNY", "PRN\rNY"}) {
    SCOPED_TRACE(answers);
    std::filesystem::remove(spooler.dir() / "input");
    EXPECT_TRUE(PrintWith(answers));
    EXPECT_TRUE(spooler.Input() == Pages({false, true}));
    EXPECT_EQ(spooler.Arguments(), "lp\n-s\n");
  }
  EXPECT_EQ(ReadFile(dir / "prn"), "a file");
  EXPECT_FALSE(std::filesystem::exists(dir / "PRN"));
}

struct ErrorCase {
  const char* name;
  const char* answers;
  const char* message;
};

TEST_F(PrintDialogTest, TroubleIsShownOnTheErrorLine) {
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const ErrorCase cases[] = {
      {"a directory", "folder\rYNN", "Cannot open file"},
      {"a FIFO without a reader", "fifo\rYNN", "Cannot open file"},
      {"a device that is full", "/dev/full\rYNN", "Disk full"},
      {"no spooler", "\rNN", "No printer: neither lp nor lpr is installed"},
  };
  StandInSpooler spooler;  // nothing installed
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(PrintWith(std::string(c.answers) + "\x1b"));
    EXPECT_EQ(ErrorLine(), ErrorText(c.message));
  }
  EXPECT_FALSE(spooler.Ran());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST_F(PrintDialogTest, ADeviceIsWrittenDirectly) {
  EXPECT_TRUE(PrintWith("/dev/null\rYNN"));
  EXPECT_EQ(ErrorLine().find("Press ESC"), std::string::npos);
  EXPECT_EQ(FileCount(), 0);
}

TEST_F(PrintDialogTest, AFullDiskLeavesTheOldFileAsItWas) {
  std::ofstream(dir / "old.txt") << "keep me";
  // A file-size limit below the print's size stands in for a full disk.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 8 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool returned = PrintWith("old.txt\rYNN\x1b");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(returned);
  EXPECT_EQ(ErrorLine(), ErrorText("Disk full"));
  EXPECT_EQ(ReadFile(dir / "old.txt"), "keep me");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(PrintDialogTest, AFailingSpoolerIsAPrinterErrorAndTheProgramGoesOn) {
  // Enough pages to overfill the pipe of a spooler that reads nothing.
  ASSERT_TRUE(Enter("P2000", "1"));
  for (bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "exits with 1" : "exits at once without reading");
    StandInSpooler spooler;
    spooler.Install("lp");
    spooler.SetExitStatus(reads ? 1 : 0);
    spooler.SetReads(reads);
    EXPECT_TRUE(PrintWith("\rNN\x1b"));
    EXPECT_EQ(ErrorLine(), ErrorText("Printer error"));
  }
}

// An output that takes no bytes (a FIFO whose reader never reads, a spooler that sleeps)
// never hangs the print: after the patience time the user is asked whether to keep waiting,
// and no stops the print.
TEST_F(PrintDialogTest, AnOutputThatDoesNotDrainAsksWhetherToKeepWaiting) {
  EXPECT_TRUE(Enter("Z700", "'far"));  // 44 pages: more than a pipe holds
  SetPrinterPatienceMs(0);
  const std::string keepWaiting = "The printer does not respond: keep waiting (Y/N)?";
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
  ASSERT_GE(reader, 0);
  std::size_t mark = console.terminal().reads().size();
  PushAnswers("fifo\rYNN");
  console.PushKeys({'Y', 'N'});  // once more, then no
  EXPECT_TRUE(console.Run([&] { sheet.Print(ShowError); }));
  std::vector<std::string> asked = console.terminal().Asked(mark);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), keepWaiting), 1);  // asked twice in a row
  EXPECT_EQ(console.terminal().KeysLeft(), 0u);
  ::close(reader);

  // The spooler that sleeps: no is the end of it, and of the print.
  StandInSpooler spooler;
  std::ofstream(spooler.dir() / "bin" / "lp") << "#!/bin/sh\nexec /bin/sleep 1000\n";
  std::filesystem::permissions(spooler.dir() / "bin" / "lp", std::filesystem::perms::owner_all);
  mark = console.terminal().reads().size();
  PushAnswers("\rNN");
  console.PushKeys({'N'});
  EXPECT_TRUE(console.Run([&] { sheet.Print(ShowError); }));
  asked = console.terminal().Asked(mark);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), keepWaiting), 1);
  SetPrinterPatienceMs(PrinterPatienceMs);
}

// What the window adds to its sheet (the cursor, the block mark, being current) changes
// nothing of what prints: a cell prints as the grid shows its text, and printing leaves the
// sheet and the window as they were.
TEST_F(PrintDialogTest, CellsPrintAsTheScreenShowsThemAndTheSheetStaysAsItWas) {
  ASSERT_TRUE(sheet.Init());
  ASSERT_TRUE(Enter("A1", "'Sales report"));
  ASSERT_TRUE(Enter("B3", "1234.5"));
  ASSERT_TRUE(Enter("J70", "1/0"));
  sheet.Activate();
  sheet.cursor = At("B3");
  sheet.blockMarked = true;
  sheet.block = Block(At("A1"), At("C3"));
  const std::string page = Pages({});
  // The fourth line of the first page: row 3.
  std::size_t start = 0;
  for (int line = 0; line < 3; ++line) start = page.find("\r\n", start) + 2;
  const std::string line = page.substr(start, page.find("\r\n", start) - start);
  uint8_t colour = 0;
  EXPECT_EQ(line.substr(10, 10), sheet.CellText(At("B3"), colour));
  EXPECT_EQ(line.substr(0, 20), std::string(10, ' ') + " 1234.5000");
  EXPECT_FALSE(sheet.changed);
  EXPECT_EQ(sheet.cursor, At("B3"));
}

}  // namespace
}  // namespace quorex
