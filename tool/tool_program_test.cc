// The built quorex-tool run as a process: exit codes and messages, standard input and
// output, outputs left as they were on failure, and print bytes equal to the program's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/test_files.h"
#include "base/test_spooler.h"
#include "io/native_file.h"
#include "io/print.h"
#include "io/print_output.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

struct ToolRun {
  int exit = -1;
  std::string out;
  std::string err;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ToolProgramTest : public SheetFixture {
 protected:
  ToolProgramTest() {
    RegisterCellKinds();
    Enter("A1", "'Item");
    Enter("B1", "'Amount");
    Enter("A2", "'Rent");
    Enter("B2", "1200");
    Enter("A3", "'Food");
    Enter("B3", "350.5");
    Enter("A4", "\\=");
    Enter("A5", "'Total");
    Enter("B5", "B2+B3");
    Enter("J70", "'far");
    EXPECT_TRUE(WriteNativeFile(sheet, Path("budget.qxs")).ok());
    WriteBytes(dir.path() / "notes.txt", "Name,Amount\r\n");
    WriteBytes(dir.path() / "binary.dat", std::string("\x7f" "ELF\0\1\2", 7));
  }

  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

  // Runs the tool in the scratch directory with the arguments (a shell word list), standard
  // input from the named file when given.
  ToolRun Tool(const std::string& args, const std::string& input = "") const {
    const std::string command = "cd '" + dir.path().string() + "' && { " +
                                (input.empty() ? "</dev/null" : "<'" + input + "'") + " '" +
                                QUOREX_TOOL_PATH "' " + args + "; } >.out 2>.err";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir.path() / ".out");
    run.err = ReadFile(dir.path() / ".err");
    return run;
  }

  ScratchDir dir;
};

TEST_F(ToolProgramTest, ExitCodesAndMessages) {
  const struct {
    const char* args;
    int exit;
    const char* err;  // a part of standard error ("" when it must be empty)
  } cases[] = {
      {"", 2, "no subcommand given"},
      {"frob x", 2, "unknown subcommand 'frob'"},
      {"csv", 2, "csv needs a file\nTry 'quorex-tool csv --help'."},
      {"csv a b", 2, "more than one file given ('b')"},
      {"csv budget.qxs --borders", 2, "unknown option '--borders' for csv"},
      {"csv budget.qxs -o", 2, "-o needs a file name"},
      {"import x.csv", 2, "import needs -o FILE"},
      {"print budget.qxs -o x --printer", 2, "-o and --printer exclude each other"},
      {"--version", 0, ""},
      {"--help", 0, ""},
      {"import --help", 0, ""},
      {"info budget.qxs", 0, ""},
      {"csv budget.qxs", 0, ""},
      {"csv missing.qxs", 1,
       "quorex-tool: missing.qxs: cannot open file (No such file or directory)"},
      {"csv binary.dat", 1, "quorex-tool: binary.dat: not a Quorex v2.0 spreadsheet file"},
      {"csv notes.txt", 0, ""},  // CSV reads as the program's Load reads it
      {"convert notes.txt", 2, "convert needs IN and OUT"},
      {"convert notes.txt x.csv --sheet 0", 2, "--sheet needs a number from 1"},
      {"convert notes.txt nodir/x.xlsx", 1, "quorex-tool: nodir/x.xlsx: cannot open file"},
      {"print .", 1, "quorex-tool: .: cannot open file"},
      {"info binary.dat", 1, "not a Quorex v2.0 spreadsheet file"},
      {"info notes.txt", 0, ""},
      {"import missing.csv -o x.qxs", 1, "quorex-tool: missing.csv: cannot open file"},
      {"import notes.txt -o nodir/x.qxs", 1, "quorex-tool: nodir/x.qxs: cannot open file"},
      {"csv budget.qxs -o nodir/x.csv", 1, "quorex-tool: nodir/x.csv: cannot open file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.exit, c.exit) << run.err;
    if (*c.err == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
  // A name's control characters are shown, never sent to the terminal as they are.
  const ToolRun escaped = Tool("csv \"$(printf 'a\\033[31m\\rb.qxs')\"");
  EXPECT_EQ(escaped.exit, 1);
  EXPECT_NE(escaped.err.find("quorex-tool: a\\x1b[31m\\x0db.qxs: cannot open file"),
            std::string::npos)
      << escaped.err;
  EXPECT_EQ(escaped.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(Tool("--version").out.rfind("quorex-tool", 0), 0u);
  EXPECT_EQ(Tool("print --help").out.rfind("Usage: quorex-tool print", 0), 0u);
}

TEST_F(ToolProgramTest, CsvOfTheSheet) {
  const ToolRun run = Tool("csv budget.qxs");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Item,Amount,,,,,,,,\r\nRent,1200,,,,,,,,\r\nFood,350.5,,,,,,,,\r\n"
                          ",,,,,,,,,\r\nTotal,1550.5,,,,,,,,\r\n,,,,,,,,,\r\n",
                          0),
            0u);
  EXPECT_EQ(run.out.substr(run.out.size() - 14), ",,,,,,,,,far\r\n");
  EXPECT_NE(Tool("csv budget.qxs --formulas").out.find("\r\n\\=,,,,,,,,,\r\nTotal,=B2+B3,"),
            std::string::npos);
  // The same from standard input to standard output, and into a file.
  EXPECT_EQ(Tool("csv -", Path("budget.qxs")).out, run.out);
  ASSERT_EQ(Tool("csv budget.qxs -o out.csv").exit, 0);
  EXPECT_EQ(ReadFile(dir.path() / "out.csv"), run.out);
}

TEST_F(ToolProgramTest, ImportWritesASheetFileOrNothing) {
  WriteBytes(dir.path() / "in.csv", "a,1\r\nb,=B1*2\r\n");
  ASSERT_EQ(Tool("import in.csv -o new.qxs").exit, 0);
  EXPECT_EQ(Tool("csv new.qxs").out, "a,1\r\nb,2\r\n");
  // Through standard input and output, as in a pipeline.
  EXPECT_EQ(Tool("import - -o - | '" QUOREX_TOOL_PATH "' csv -", Path("in.csv")).out,
            "a,1\r\nb,2\r\n");

  // A bad CSV leaves the existing output file byte for byte as it was, and nothing beside it.
  WriteBytes(dir.path() / "bad.csv", "x\r\n\"open");
  const std::string before = ReadFile(dir.path() / "new.qxs");
  const int entries = dir.EntryCount();
  const ToolRun run = Tool("import bad.csv -o new.qxs");
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "quorex-tool: bad.csv: line 2: a quoted field is not closed\n");
  EXPECT_EQ(ReadFile(dir.path() / "new.qxs"), before);
  EXPECT_EQ(dir.EntryCount(), entries);

  WriteBytes(dir.path() / "euro.csv",
             "\xE2\x82\xAC"
             "5,caf\xC3\xA9\r\n");
  const ToolRun warned = Tool("import euro.csv -o euro.qxs");
  EXPECT_EQ(warned.exit, 0);
  EXPECT_EQ(
      warned.err,
      "quorex-tool: euro.csv: warning: 1 character(s) without a code page 437 form became ?\n");
}

TEST_F(ToolProgramTest, ADamagedSheetIsDescribedButNotUsed) {
  const std::string whole = ReadFile(dir.path() / "budget.qxs");
  WriteBytes(dir.path() / "cut.qxs", whole.substr(0, whole.size() - 4));
  const ToolRun info = Tool("info cut.qxs");
  EXPECT_EQ(info.exit, 0);
  EXPECT_NE(info.out.find("Damage: the file ends early, in the cells after"), std::string::npos)
      << info.out;
  const ToolRun fromInput = Tool("info -", Path("cut.qxs"));
  EXPECT_EQ(fromInput.exit, 0);
  EXPECT_EQ(fromInput.out, "File: standard input\n" + info.out.substr(info.out.find('\n') + 1));
  WriteBytes(dir.path() / "keep.csv", "old");
  for (const char* args : {"csv cut.qxs -o keep.csv", "print cut.qxs -o keep.csv"}) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.exit, 1) << args;
    EXPECT_EQ(run.err,
              "quorex-tool: cut.qxs: the file is damaged: only part of it was read; "
              "'quorex-tool info' tells more\n");
    EXPECT_EQ(ReadFile(dir.path() / "keep.csv"), "old");
  }
}

// The tool's print is the program's Print with the same answers: for a file answer the
// Print command writes through PrintToOutput, whose bytes the tool must give too.
TEST_F(ToolProgramTest, PrintGivesTheProgramsBytes) {
  Spreadsheet loaded;
  ASSERT_EQ(ReadNativeFile(loaded, Path("budget.qxs")).status, LoadStatus::Loaded);
  for (const bool compressed : {false, true}) {
    for (const bool borders : {false, true}) {
      SCOPED_TRACE(testing::Message() << compressed << borders);
      ASSERT_EQ(PrintToOutput(loaded, Path("program.prn"), PrintOptions{compressed, borders}),
                PrintStatus::Printed);
      const std::string expected = ReadFile(dir.path() / "program.prn");
      std::string args = "print budget.qxs";
      if (compressed) args += " --compressed";
      if (borders) args += " --borders";
      const ToolRun run = Tool(args);
      ASSERT_EQ(run.exit, 0) << run.err;
      EXPECT_EQ(run.out, expected);
      ASSERT_EQ(Tool(args + " -o tool.prn").exit, 0);
      EXPECT_EQ(ReadFile(dir.path() / "tool.prn"), expected);
      std::string fromInput = "print -";
      fromInput += args.substr(std::string("print budget.qxs").size());
      EXPECT_EQ(Tool(fromInput, Path("budget.qxs")).out, expected);
    }
  }
  EXPECT_EQ(ReadFile(dir.path() / "program.prn").substr(0, 1), "\x0f");
}

// --printer hands the program's bytes to the system's spooler; without one it says so.
TEST_F(ToolProgramTest, PrintToThePrinter) {
  Spreadsheet loaded;
  ASSERT_EQ(ReadNativeFile(loaded, Path("budget.qxs")).status, LoadStatus::Loaded);
  ASSERT_EQ(PrintToOutput(loaded, Path("program.prn"), PrintOptions{false, true}),
            PrintStatus::Printed);
  StandInSpooler spooler;
  const ToolRun none = Tool("print budget.qxs --printer");
  EXPECT_EQ(none.exit, 1);
  EXPECT_EQ(none.err, "quorex-tool: printer: " +
                          std::string(PrintStatusMessage(PrintStatus::NoPrinter)) + "\n");
  spooler.Install("lp");
  const ToolRun printed = Tool("print budget.qxs --borders --printer");
  EXPECT_EQ(printed.exit, 0) << printed.err;
  EXPECT_EQ(spooler.Input(), ReadFile(dir.path() / "program.prn"));
  spooler.SetExitStatus(1);
  EXPECT_EQ(Tool("print budget.qxs --printer").exit, 1);
}

// A full disk is told as one; a write that fails for another reason (a reader that has gone
// away, as `| head` does) is told as a failed write.
TEST_F(ToolProgramTest, AFailedWriteIsToldForWhatItIs) {
  const ToolRun full = Tool("csv budget.qxs >/dev/full");
  EXPECT_EQ(full.exit, 1);
  EXPECT_EQ(full.err, "quorex-tool: standard output: disk full (No space left on device)\n");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody will read
  const ToolRun closed = Tool("csv budget.qxs >&" + std::to_string(fds[1]));
  ::close(fds[1]);
  EXPECT_EQ(closed.exit, 1);
  EXPECT_EQ(closed.err, "quorex-tool: standard output: write failed (Broken pipe)\n");
}

}  // namespace
}  // namespace quorex
