#include "base/spooler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/test_spooler.h"

namespace quorex {
namespace {

// Gives 260 bytes: each value from 0 to 255 once, then four control characters, so that a cut at a
// null or a line-end conversion on the way would show.
std::string EveryByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "\x0f\r\n\f";
}

TEST(SpoolerTest, BytesReachLpUnchangedWithOnlyItsQuietFlag) {
  StandInSpooler stand;
  stand.Install("lp");
  stand.Install("lpr");
  SpoolerPipe printer;
  ASSERT_EQ(printer.Open(), SpoolerStatus::Ok);
  const std::string bytes = EveryByte();
  EXPECT_TRUE(printer.Write(bytes.data(), bytes.size()));
  // An empty write succeeds and must add nothing to the input compared below.
  EXPECT_TRUE(printer.Write(bytes.data(), 0));
  EXPECT_TRUE(printer.Close());
  EXPECT_EQ(stand.Input(), bytes);
  EXPECT_EQ(stand.Arguments(), "lp\n-s\n");
  // What the spooler says goes nowhere near the screen.
  EXPECT_EQ(stand.OutputTarget(), "/dev/null\n");
  EXPECT_EQ(stand.ErrorTarget(), "/dev/null\n");
}

TEST(SpoolerTest, LprServesWhenThereIsNoLp) {
  StandInSpooler stand;
  stand.Install("lpr");
  SpoolerPipe printer;
  ASSERT_EQ(printer.Open(), SpoolerStatus::Ok);
  EXPECT_TRUE(printer.Write("page\f", 5));
  EXPECT_TRUE(printer.Close());
  EXPECT_EQ(stand.Arguments(), "lpr\n");
  EXPECT_EQ(stand.Input(), "page\f");
}

TEST(SpoolerTest, NoSpoolerOnPathIsToldApart) {
  StandInSpooler stand;
  SpoolerPipe printer;
  EXPECT_EQ(printer.Open(), SpoolerStatus::NotFound);
  EXPECT_FALSE(printer.isOpen());
  EXPECT_FALSE(printer.Write("x", 1));
}

TEST(SpoolerTest, AFailingOrVanishingSpoolerMakesTheCloseFail) {
  {
    StandInSpooler stand;
    stand.Install("lp");
    stand.SetExitStatus(1);
    SpoolerPipe printer;
    ASSERT_EQ(printer.Open(), SpoolerStatus::Ok);
    // One byte fits in the pipe, so the write succeeds and the bad exit status shows only in
    // Close.
    EXPECT_TRUE(printer.Write("x", 1));
    EXPECT_FALSE(printer.Close());
    EXPECT_EQ(stand.Input(), "x");
  }
  {
    // The spooler ends at once; writing more than a pipe holds breaks the pipe, and the
    // program goes on (SIGPIPE is ignored).
    StandInSpooler stand;
    stand.Install("lp");
    stand.SetReads(false);
    SpoolerPipe printer;
    ASSERT_EQ(printer.Open(), SpoolerStatus::Ok);
    // Up to 64 blocks of 64 KiB make 4 MiB; the loop stops at the first failed write.
    const std::string block(64 * 1024, 'x');
    bool written = true;
    for (int i = 0; i < 64 && written; ++i) written = printer.Write(block.data(), block.size());
    EXPECT_FALSE(written);
    EXPECT_FALSE(printer.Write("x", 1));
    EXPECT_FALSE(printer.Close());
  }
}

TEST(FindOnPathTest, TakesTheFirstExecutableRegularFile) {
  StandInSpooler stand;
  const std::filesystem::path first = stand.dir() / "first";
  const std::filesystem::path second = stand.dir() / "second";
  std::filesystem::create_directories(first / "tool");  // a directory of that name
  std::filesystem::create_directories(second);
  std::ofstream(first / "plain") << "not executable";
  std::ofstream(second / "plain") << "#!/bin/sh\n";
  ::chmod((second / "plain").c_str(), 0755);
  // stat follows the link, so it counts as an executable regular file, while the directory named
  // tool in first is passed over.
  std::filesystem::create_symlink(second / "plain", second / "tool");
  ::setenv("PATH", (first.string() + "::" + second.string()).c_str(), 1);
  EXPECT_EQ(FindOnPath("plain"), (second / "plain").string());
  EXPECT_EQ(FindOnPath("tool"), (second / "tool").string());
  EXPECT_EQ(FindOnPath("missing"), "");
}

}  // namespace
}  // namespace quorex
