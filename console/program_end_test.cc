#include "console/program_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

// Hooks for the end-of-program tests; each prints its name so the order shows on stderr.
void FirstHook() { std::fputs("first;", stderr); }
void SecondHook() { std::fputs("second;", stderr); }

TEST(ProgramEndTest, FatalRunsTheHooksNewestFirstThenPrintsTheMessage) {
  EXPECT_EXIT(
      {
        InitKeyboard();
        AtProgramEnd(FirstHook);
        AtProgramEnd(SecondHook);
        AtProgramEnd(FirstHook);  // moves to the newest place, runs once
        Fatal("Out of memory");
      },
      testing::ExitedWithCode(1), "^first;second;Out of memory\\.\n$");
}

TEST(ProgramEndTest, FatalCutsTheMessageAndWorksWithoutStartUp) {
  EXPECT_EXIT(Fatal(std::string(100, 'x')), testing::ExitedWithCode(1),
              "^" + std::string(80, 'x') + "\\.\n$");
}

TEST(ProgramEndTest, NormalEndRunsTheHooksWithoutAMessage) {
  EXPECT_EXIT(
      {
        InitKeyboard();
        AtProgramEnd(FirstHook);
        AtProgramEnd(SecondHook);
        EndProgram(0);
      },
      testing::ExitedWithCode(0), "^second;first;$");
  EXPECT_EXIT(
      {
        AtProgramEnd(FirstHook);
        std::exit(0);  // a plain exit runs them too
      },
      testing::ExitedWithCode(0), "^first;$");
}

ScriptedConsole* endingConsole = nullptr;

// Installed before the screen, so it runs after the screen's hook and before the message.
void ReportScreen() {
  const bool restored = endingConsole->terminal().restored() &&
                        endingConsole->CharAt(1, 1) == ' ' &&
                        endingConsole->screen().cursorShape() == ScreenState().startCursor;
  std::fputs(restored ? "restored;" : "not restored;", stderr);
}

TEST(ProgramEndTest, FatalRestoresTheScreenBeforeTheMessage) {
  EXPECT_EXIT(
      {
        InitKeyboard();
        AtProgramEnd(ReportScreen);
        ScriptedConsole console;
        endingConsole = &console;
        WriteAt("sheet", 1, 1, 0x1F);
        SetCursorShape(HiddenCursor);
        Fatal("Out of memory");
      },
      testing::ExitedWithCode(1), "^restored;Out of memory\\.\n$");
}

}  // namespace
}  // namespace quorex
