/*
 * Drives Print through the menu into a scratch file and compares its bytes with what PrintSheet
 * yields for the same sheet.
 */
#include "app/print_command.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test_one_sheet.h"
#include "base/test_files.h"
#include "console/keys.h"
#include "io/print.h"

namespace quorex {
namespace {

using PrintCommandTest = OneSheetTest;

TEST_F(PrintCommandTest, SpreadsheetPrintPrintsTheCurrentSheet) {
  ScratchDir scratch;
  Put("A1", "'Total");
  Put("B2", "42");
  const std::string out = (scratch.path() / "sheet.txt").string();
  app.Keys({Key::F10, 'S', 'P'});
  EXPECT_EQ(app.TextAt(1, MessageRow, 36), "File to print to (ENTER = Printer): ");
  // The run above ended at the name question, so the command begins again from F10.
  app.Push({Key::F10, 'S', 'P'});
  // N refuses compression and Y asks for borders, matching {false, true} below.
  app.Type(out + "\rNY");
  const std::string printed = ReadFile(out);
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
