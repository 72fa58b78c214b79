// Saving a sheet of about 1 MB against the disk: a full disk (a file-size limit in a child
// process) at every 4 KB offset of the file, and 500 saves killed with SIGKILL at random
// moments. Each time the target holds the complete old file or the complete new one, byte
// for byte, and whatever a kill leaves beside it is a temporary file of the writer's own
// name pattern (.NAME.quorex-XXXXXX); a failed save leaves nothing beside it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/test_files.h"
#include "cells/cell.h"
#include "io/native_file.h"
#include "sheet/spreadsheet.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;

class SaveDurabilityTest : public SheetFixture {
 protected:
  void SetUp() override {
    RegisterCellKinds();
    const std::string label(110, 'x');
    for (uint16_t row = 1; row <= 6600; ++row) {
      const std::string r = std::to_string(row);
      ASSERT_TRUE(Enter("A" + r, r));
      ASSERT_TRUE(Enter("B" + r, "A" + r + "*2+1"));
      ASSERT_TRUE(Enter("C" + r, "'" + label + r));
    }
    ASSERT_TRUE(WriteNativeFile(sheet, (scratch.path() / "expected").string()).ok());
    fresh = ReadFile(scratch.path() / "expected");
    fs::remove(scratch.path() / "expected");
    ASSERT_GT(fresh.size(), 900u * 1024);
    ASSERT_LT(fresh.size(), 1200u * 1024);
  }

  // Puts the old file in place as the only entry of the directory.
  void PutOld() {
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove(entry.path());
    std::FILE* file = std::fopen(target().c_str(), "wb");
    std::fwrite(old.data(), 1, old.size(), file);
    std::fclose(file);
  }
  std::string target() const { return (scratch.path() / "sheet.qxs").string(); }
  // The directory's entries other than the target.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
      if (entry.path().filename() != "sheet.qxs") names.push_back(entry.path().filename());
    }
    return names;
  }

  ScratchDir scratch;
  std::string fresh;
  const std::string old = "the old file, which must survive whole " + std::string(5000, 'o');
};

TEST_F(SaveDurabilityTest, AFullDiskAtEvery4KBOffsetKeepsTheOldFile) {
  int offsets = 0;
  for (std::size_t limit = 0; limit < fresh.size() + 4096; limit += 4096) {
    PutOld();
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit fileSize{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(100);
      ::_exit(static_cast<int>(WriteNativeFile(sheet, target()).status));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << limit;
    const bool fits = limit >= fresh.size();
    EXPECT_EQ(WEXITSTATUS(status),
              static_cast<int>(fits ? SaveStatus::Saved : SaveStatus::DiskFull))
        << limit;
    EXPECT_TRUE(ReadFile(target()) == (fits ? fresh : old)) << "limit " << limit;
    EXPECT_EQ(Others(), std::vector<std::string>{}) << limit;
    ++offsets;
  }
  std::printf("disk full at %d offsets of a %zu-byte save\n", offsets, fresh.size());
}

TEST_F(SaveDurabilityTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  // How long a save takes here, to spread the kills over it.
  PutOld();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WriteNativeFile(sheet, target()).ok());
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 random(16);
  std::uniform_int_distribution<long> moment(0, took * 3 / 2 + 200);
  const std::regex temporary(R"(\.sheet\.qxs\.quorex-[A-Za-z0-9]{6})");
  int olds = 0, news = 0, leftovers = 0;
  for (int run = 0; run < 500; ++run) {
    PutOld();
    const long delay = moment(random);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(static_cast<int>(WriteNativeFile(sheet, target()).status));
    const timespec pause{0, delay * 1000};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = ReadFile(target());
    if (now == old) {
      ++olds;
    } else if (now == fresh) {
      ++news;
    } else {
      ADD_FAILURE() << "run " << run << " (killed after " << delay << " us): the target holds "
                    << now.size() << " bytes of neither file";
    }
    const std::vector<std::string> others = Others();
    for (const std::string& name : others) {
      EXPECT_TRUE(std::regex_match(name, temporary)) << "run " << run << ": " << name;
    }
    if (!others.empty()) ++leftovers;
  }
  std::printf("500 saves killed (a save takes %ld us): %d left the old file, %d the new one, %d "
              "a temporary file\n",
              static_cast<long>(took), olds, news, leftovers);
  // The kills came both before and after the file was replaced.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

}  // namespace
}  // namespace quorex
