#include "app/print_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/one_sheet_test.h"
#include "base/byte_sink.h"
#include "console/keys.h"
#include "sheet/print.h"

namespace quorex {
namespace {

class StringSink : public ByteSink {
 public:
  bool Write(const void* data, std::size_t n) override {
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  std::string bytes;
};

class PrintCommandTest : public OneSheetTest {
 protected:
  PrintCommandTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorex-print-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  ~PrintCommandTest() override {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
  std::filesystem::path dir;
};

TEST_F(PrintCommandTest, SpreadsheetPrintPrintsTheCurrentSheet) {
  Put("A1", "'Total");
  Put("B2", "42");
  const std::string out = (dir / "sheet.txt").string();
  app.Keys({Key::F10, 'S', 'P'});
  EXPECT_EQ(app.TextAt(1, MessageRow, 36), "File to print to (ENTER = Printer): ");
  app.Push({Key::F10, 'S', 'P'});
  app.Type(out + "\rNY");
  std::ifstream in(out, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StringSink expected;
  PrintSheet(app.sheet(), expected, {false, true});
  EXPECT_EQ(printed, expected.bytes);
  EXPECT_NE(printed.find("1     Total"), std::string::npos);
  // The sheet and its window are as before, the message line blank.
  EXPECT_EQ(Shown(2, 2), "   42.0000");
  EXPECT_EQ(app.TextAt(1, MessageRow, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace quorex
