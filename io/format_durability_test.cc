// Saving a sheet as CSV, TSV, xlsx and ods against the disk, as the native file's saves are
// tried (io/save_durability_test.cc): a full disk (a file-size limit in a child process, which
// holds for every file the save writes, the xlsx library's own ones too) at offset after offset
// until the save fits, and saves killed with SIGKILL at random moments. Each time the target
// holds the complete old file or the complete new one; a failed save leaves nothing beside it,
// a killed one at most a temporary file of the writer's own name pattern beside it, and in the
// temporary directory ($TMPDIR) at most an empty file of the xlsx library's, never the
// workbook; and nothing is printed on the standard error, which in the program is the
// terminal.
//
// The fast form runs in `make test`. With QUOREX_SWEEP_FULL=1 (`make stress`) the sheet is about
// 1 MB of CSV, the disk fills at every 4 KB offset and 500 saves are killed per format.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/file_format.h"
#include "base/test_files.h"
#include "cells/cell.h"
#include "cells/cell_format.h"
#include "io/sheet_formats.h"
#include "io/zip_archive.h"
#include "sheet/spreadsheet.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

bool FullSize() {
  const char* full = std::getenv("QUOREX_SWEEP_FULL");
  return full != nullptr && *full != '\0' && *full != '0';
}

struct FormatCase {
  FileFormat format;
  const char* name;  // the target's name
};
constexpr FormatCase Formats[] = {{FileFormat::Csv, "sheet.csv"},
                                  {FileFormat::Tsv, "sheet.tsv"},
                                  {FileFormat::Xlsx, "sheet.xlsx"},
                                  {FileFormat::Ods, "sheet.ods"}};

// The parts of a workbook written here that must match for it to be the new file whole. An
// xlsx also holds its creation time (docProps/core.xml), which differs from save to save.
std::vector<std::string> PartsToCompare(FileFormat format) {
  if (format == FileFormat::Ods) return {"mimetype", "META-INF/manifest.xml", "content.xml"};
  return {"[Content_Types].xml",        "_rels/.rels",   "xl/workbook.xml",
          "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml"};
}

class FormatDurabilityTest : public SheetFixture {
 protected:
  void SetUp() override {
    RegisterCellKinds();
    // Labels with the delimiters and quotes, formulas, formatted numbers and a wide column, so
    // that every writer quotes, translates and styles as it goes.
    const std::string label(90, 'x');
    const int rows = FullSize() ? 6600 : 700;
    for (int row = 1; row <= rows; ++row) {
      const std::string r = std::to_string(row);
      ASSERT_TRUE(Enter("A" + r, r));
      ASSERT_TRUE(Enter("B" + r, "A" + r + "*2+1"));
      ASSERT_TRUE(Enter("C" + r, "'a \"quoted\", tabbed\tlabel " + label + r));
      ASSERT_TRUE(Enter("D" + r, "@ROUND(A" + r + "/7,3)"));
    }
    ASSERT_TRUE(sheet.SetFormat(Block{At("D1"), At("D" + std::to_string(rows))},
                                CellFormat::Of(2, JustifyRight, true, true)));
    ASSERT_TRUE(sheet.SetColumnWidth(3, 40, 1));
    fs::create_directory(tmp());
  }

  std::string target() const { return (scratch.path() / format->name).string(); }
  fs::path tmp() const { return scratch.path() / "tmp"; }
  fs::path errors() const { return logs.path() / "stderr"; }

  // A save in a child process, with $TMPDIR in the scratch directory, its standard error
  // going to a log and, from `limit`, a file-size limit; gives the save's status as the
  // child's exit code.
  pid_t StartSave(rlim_t limit = RLIM_INFINITY) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("TMPDIR", tmp().c_str(), 1);
      const int log = ::open(errors().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log < 0 || ::dup2(log, STDERR_FILENO) < 0) ::_exit(101);
      const rlimit fileSize{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(100);
      ::_exit(static_cast<int>(WriteSheetFile(sheet, target(), format->format).status));
    }
    return child;
  }

  // Writes the new file once and keeps its bytes.
  void MakeFresh() {
    PutOld();
    int status = 0;
    const pid_t child = StartSave();
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << format->name;
    fresh = ReadFile(target());
    ASSERT_GT(fresh.size(), 1000u);
  }

  // Puts the old file in place as the only entry of the directory, beside the empty $TMPDIR.
  void PutOld() {
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove_all(entry.path());
    fs::create_directory(tmp());
    std::FILE* file = std::fopen(target().c_str(), "wb");
    std::fwrite(old.data(), 1, old.size(), file);
    std::fclose(file);
  }

  // The directory's entries other than the target and $TMPDIR, and those in $TMPDIR.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
      const std::string name = entry.path().filename();
      if (name != format->name && name != "tmp") names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tmp())) {
      names.push_back(entry.path().lexically_relative(tmp()));
    }
    return names;
  }

  // True when the bytes are the new file whole: the same bytes, or for a workbook the same
  // parts, each read back whole from its container.
  bool IsFresh(const std::string& bytes) const {
    if (bytes == fresh) return true;
    if (format->format != FileFormat::Xlsx) return false;
    const ZipReader now(bytes), then(fresh);
    if (!now.ok() || !then.ok()) return false;
    for (const std::string& part : PartsToCompare(format->format)) {
      std::string a, b;
      if (!now.ReadAll(part, a, 1 << 26) || !then.ReadAll(part, b, 1 << 26) || a != b) {
        return false;
      }
    }
    return true;
  }

  ScratchDir scratch;
  ScratchDir logs;
  const FormatCase* format = nullptr;
  std::string fresh;
  const std::string old = "the old file, which must survive whole " + std::string(5000, 'o');
};

TEST_F(FormatDurabilityTest, AFullDiskAtEveryOffsetKeepsTheOldFile) {
  for (const FormatCase& each : Formats) {
    format = &each;
    MakeFresh();
    // Until the save fits; the xlsx library's own files are larger than the workbook.
    const std::size_t step = FullSize() ? 4096 : std::max<std::size_t>(512, fresh.size() / 24);
    int offsets = 0;
    bool saved = false;
    for (std::size_t limit = 0; !saved && offsets < 4000; limit += step, ++offsets) {
      PutOld();
      int status = 0;
      const pid_t child = StartSave(limit);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << each.name << " limit " << limit;
      saved = WEXITSTATUS(status) == static_cast<int>(SaveStatus::Saved);
      const std::string now = ReadFile(target());
      if (saved) {
        EXPECT_TRUE(IsFresh(now)) << each.name << " saved at limit " << limit << " as "
                                  << now.size() << " bytes, not the new file";
      } else {
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SaveStatus::DiskFull))
            << each.name << " limit " << limit;
        EXPECT_TRUE(now == old) << each.name << " limit " << limit;
      }
      EXPECT_EQ(Others(), std::vector<std::string>{}) << each.name << " limit " << limit;
      EXPECT_EQ(LeftInTmp(), std::vector<std::string>{}) << each.name << " limit " << limit;
    }
    EXPECT_TRUE(saved) << each.name;
    // Nothing was printed (in the program it would land on the full-screen display).
    EXPECT_EQ(ReadFile(errors()), "") << each.name;
    std::printf("%s: disk full at %d offsets of %zu bytes each of a %zu-byte save\n", each.name,
                offsets - 1, step, fresh.size());
  }
}

TEST_F(FormatDurabilityTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  const int kills = FullSize() ? 500 : 60;
  std::mt19937 random(25);
  for (const FormatCase& each : Formats) {
    format = &each;
    // How long a save takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    MakeFresh();
    const long took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    std::uniform_int_distribution<long> moment(0, took * 3 / 2 + 200);
    const std::regex temporary("\\." + std::regex_replace(each.name, std::regex("\\."), "\\.") +
                               R"(\.quorex-[A-Za-z0-9]{6})");
    int olds = 0, news = 0, leftovers = 0, leftInTmp = 0;
    for (int run = 0; run < kills; ++run) {
      PutOld();
      const long delay = moment(random);
      const pid_t child = StartSave();
      const timespec pause{0, delay * 1000};
      ::nanosleep(&pause, nullptr);
      ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const std::string now = ReadFile(target());
      if (now == old) {
        ++olds;
      } else if (IsFresh(now)) {
        ++news;
      } else {
        ADD_FAILURE() << each.name << " run " << run << " (killed after " << delay
                      << " us): the target holds " << now.size() << " bytes of neither file";
      }
      const std::vector<std::string> others = Others();
      for (const std::string& name : others) {
        EXPECT_TRUE(std::regex_match(name, temporary))
            << each.name << " run " << run << ": " << name;
      }
      if (!others.empty()) ++leftovers;
      // The xlsx library removes each of its temporary files just after making it: a kill in
      // between leaves that file, empty. The workbook itself is never left.
      const std::vector<std::string> inTmp = LeftInTmp();
      for (const std::string& name : inTmp) {
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(tmp\.[A-Za-z0-9]{10})")) &&
                    fs::file_size(tmp() / name) == 0)
            << each.name << " run " << run << ": " << name << " in $TMPDIR";
      }
      if (!inTmp.empty()) ++leftInTmp;
    }
    std::printf(
        "%s: %d saves killed (a save takes %ld us): %d left the old file, %d the new "
        "one, %d a temporary file beside it, %d an empty one in $TMPDIR\n",
        each.name, kills, took, olds, news, leftovers, leftInTmp);
    EXPECT_GT(olds, 0) << each.name;
    EXPECT_GT(news, 0) << each.name;
  }
}

}  // namespace
}  // namespace quorex
