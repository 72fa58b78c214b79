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
  EXPECT_EQ(calls, 0u);    // nothing asked operator new
  EXPECT_TRUE(newFails);   // ... which was in place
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

}  // namespace
}  // namespace quorex
