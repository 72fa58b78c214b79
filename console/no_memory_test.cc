// The error line, the prompts and the message line when no memory is left: every operator
// new fails (the replacement operator new of base/test_new_failure.h) and the allocation path
// fails too, yet the error line shows, waits and puts its row back, the questions are asked
// and answered, and the complaints about wrong answers are shown.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "base/memory.h"
#include "base/test_new_failure.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_format.h"
#include "cells/text_buffer.h"
#include "console/cell_prompts.h"
#include "console/keys.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "console/test_console.h"

namespace quorex {
namespace {

constexpr const char* Legend =
    "F2\\Save\\F3\\Load\\F7\\Formula\\F8\\AutoCalc\\F9\\Recalc\\F10\\Menu\\Ins\\Block\\Alt-X\\Exit";

// While it lives, every operator new throws; the prompt editors still get memory from the
// allocation path unless a test fails that too.
class NoMemoryTest : public ::testing::Test {
 protected:
  ScriptedConsole console;
  NewFailureScope failing;
  void SetUp() override { failing.FailAll(); }
  // Which messages the error line showed, as the user saw them at each key read.
  int ErrorLinesShowing(std::string_view text) {
    const NewFailurePause unfailed;
    int n = 0;
    for (const auto& read : console.terminal().reads()) n += read.bottomRow == text ? 1 : 0;
    return n;
  }
};

TEST_F(NoMemoryTest, TheErrorLineShowsWaitsAndPutsTheRowBack) {
  DrawLegend(Legend);
  const std::string legendRow = [&] {
    const NewFailurePause unfailed;
    return console.RowText(25);
  }();
  console.PushKeys({'x', Key::Enter, Key::Esc});
  {
    AllocFailureScope noMemoryEither;
    noMemoryEither.FailAll();
    EXPECT_TRUE(console.Run([] { ShowError("Out of memory"); }));
  }
  EXPECT_EQ(ErrorLinesShowing("Out of memory. Press ESC."), 3);
  EXPECT_EQ(console.Bells(), 1);
  const std::size_t calls = failing.calls();
  bool newFails = false;
  try {
    ::operator delete(::operator new(8));
  } catch (const std::bad_alloc&) {
    newFails = true;
  }
  const NewFailurePause unfailed;
  EXPECT_EQ(calls, 0u);   // nothing asked operator new
  EXPECT_TRUE(newFails);  // ... which was in place
  EXPECT_EQ(console.RowText(25), legendRow);
}

TEST_F(NoMemoryTest, TheProgressMessageAndTheLegendAreDrawn) {
  ShowProgress("Copying block");
  DrawLegend(Legend);
  const NewFailurePause unfailed;
  EXPECT_EQ(console.RowText(24).substr(0, 17), "Copying block... ");
  EXPECT_EQ(console.RowText(25).substr(0, 16), " F2-Save F3-Load");
}

TEST_F(NoMemoryTest, QuestionsAreAskedAndWrongAnswersComplainedAbout) {
  // One capture: the run's procedure then needs no memory of its own.
  struct {
    YesNoAnswer yesNo;
    KeyAnswer key;
    NumberAnswer number;
    CellAnswer cell;
  } got;
  console.PushText("y");
  console.PushText("q");
  console.PushText("9\r");
  console.PushKeys({Key::Esc});
  console.PushText("\b3\r");
  console.PushText("ZZZZ9\r");
  console.PushKeys({Key::Esc});
  console.PushText("\b\b\b\b\bB7\r");
  EXPECT_TRUE(console.Run([&got] {
    got.yesNo = AskYesNo("Copy formula columns literally");
    got.key = AskKey("Sheet", "QW");
    got.number = AskNumber("Copy to spreadsheet number (0 = current)", 0, 5);
    got.cell = AskCell("Copy to cell", 65535, 65535, 4, 5);
  }));
  EXPECT_TRUE(got.yesNo.yes);
  EXPECT_EQ(got.key.key, 'Q');
  EXPECT_TRUE(got.number.ok);
  EXPECT_EQ(got.number.number, 3);
  EXPECT_TRUE(got.cell.ok);
  EXPECT_EQ(got.cell.pos, (CellPos{2, 7}));
  EXPECT_EQ(ErrorLinesShowing("You must enter a number from 0 to 5. Press ESC."), 1);
  EXPECT_EQ(ErrorLinesShowing("You must enter a legal cell. Press ESC."), 1);
}

TEST_F(NoMemoryTest, AnAnswerWhoseTextCannotBeHadIsCancelledWithTheMessage) {
  StringAnswer answer;
  console.PushText("a-name-longer-than-any-short-string\r");
  console.PushKeys({Key::Esc});
  EXPECT_TRUE(console.Run([&] { answer = AskString("File to load", 79); }));
  EXPECT_TRUE(answer.cancelled);
  EXPECT_EQ(ErrorLinesShowing("Out of memory. Press ESC."), 1);
}

// The text conversions and the texts a cell shows on its window's bottom row are built in
// storage of their own: with every operator new failing they still give the whole text.
TEST_F(NoMemoryTest, TextConversionsAndCellContentsNeedNoMemory) {
  const std::string_view longText = "a text longer than any string keeps in itself";
  TextBuffer text;
  {
    const NewFailurePause unfailed;
    ASSERT_TRUE(text.Assign("'a label that runs over many columns of the grid"));
  }
  const TextCell cell(CellPos{1, 1}, std::move(text));
  const FixedText left = LeftText(longText, 60);
  const FixedText right = RightText(longText, 50);
  const FixedText centre = CentreText(longText, 51);
  const FixedText filled = FillText(longText, '-', 47);
  const FixedText cut = CutText(longText, 30);
  const FixedText repeated = RepeatChar(200, '=');
  const FixedText upper = UpperText(longText);
  const FixedText decimal = DecimalText(-1234567890.123456789L, 8);
  const FixedText exponent = DecimalText(1e300L, 8);
  const FixedText contents = cell.ContentsText(8, false, 80);
  const std::size_t failures = failing.failures();
  const NewFailurePause unfailed;
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(left.view(), std::string(longText) + std::string(60 - longText.size(), ' '));
  EXPECT_EQ(right.view(), "     " + std::string(longText));
  EXPECT_EQ(centre.view(), "   " + std::string(longText) + "   ");
  EXPECT_EQ(filled.view(), std::string(longText) + "--");
  EXPECT_EQ(cut.view(), longText.substr(0, 30));
  EXPECT_EQ(repeated.view(), std::string(200, '='));
  EXPECT_EQ(upper.view(), "A TEXT LONGER THAN ANY STRING KEEPS IN ITSELF");
  EXPECT_EQ(decimal.view(), "-1234567890.12345679");
  EXPECT_EQ(exponent.view(), "1.00000000000000000001E+300");  // every bit of 1e300L
  EXPECT_EQ(contents.view(), "a label that runs over many columns of the grid");
}

}  // namespace
}  // namespace quorex
