#include "app/text_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/test_files.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/test_console.h"

namespace quorex {
namespace {

constexpr uint8_t Blue = 0x71;  // blue on light grey: plain page text

// "Line 1" to "Line n", each followed by `end` except (without finalEnd) the last.
std::string NumberedLines(int n, const std::string& end = "\n", bool finalEnd = true) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += "Line " + std::to_string(i);
    if (i < n || finalEnd) text += end;
  }
  return text;
}

class TextViewerTest : public ::testing::Test {
 protected:
  TextViewerTest() : dir(scratch.path()) {}

  std::string File(const std::string& text, const std::string& name = "view.txt") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the viewer on a console of rows x columns with the keys; true when it left by itself
  // (a leaving key), false when it waited for a further key. The console stays readable.
  bool View(const std::string& path, std::initializer_list<KeyCode> keys, int rows = 25,
            int columns = 80) {
    console.reset();  // the console before puts its backend back first
    console = std::make_unique<ScriptedConsole>(rows, columns);
    console->PushKeys(keys);
    return console->Run([&] { ViewTextFile("view.txt", path); });
  }
  // Screen row y, right blanks dropped.
  std::string Row(int y) const {
    std::string row = console->RowText(y);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  // The first line of the page shown (screen row 3).
  std::string Top() const { return Row(3); }

  ScratchDir scratch;
  std::filesystem::path dir;
  std::unique_ptr<ScriptedConsole> console;
};

TEST_F(TextViewerTest, ThirtyLinesPageForwardToTheEndAndBack) {
  const std::string path = File(NumberedLines(30));
  EXPECT_FALSE(View(path, {}));
  EXPECT_EQ(Top(), "Line 1");
  EXPECT_EQ(Row(25), "Line 23");
  EXPECT_FALSE(View(path, {Key::PgDn}));
  EXPECT_EQ(Top(), "Line 24");
  EXPECT_EQ(Row(9), "Line 30");
  for (int y = 10; y <= 25; ++y) EXPECT_EQ(Row(y), "") << y;
  // The end of the file shows the last page again; back from there shows the one before.
  EXPECT_FALSE(View(path, {Key::PgDn, ' '}));
  EXPECT_EQ(Top(), "Line 24");
  EXPECT_FALSE(View(path, {Key::PgDn, ' ', Key::PgUp}));
  EXPECT_EQ(Top(), "Line 1");
  // Back on the first page shows the first page.
  EXPECT_FALSE(View(path, {Key::PgUp}));
  EXPECT_EQ(Top(), "Line 1");
}

TEST_F(TextViewerTest, TheHeaderShowsTheNameAndTheKeys) {
  EXPECT_FALSE(View(File("x\n"), {}));
  std::string first = "List of file view.txt";
  first.resize(58, ' ');
  first += "Tessarine LIST V1.0";
  EXPECT_EQ(Row(1), first);
  EXPECT_EQ(Row(2), "PGUP   PGDN    ESC");
  EXPECT_EQ(console->AttrAt(80, 1), 0x0A);
  EXPECT_EQ(console->AttrAt(80, 2), 0x1F);
  EXPECT_EQ(console->AttrAt(80, 3), Blue);
}

TEST_F(TextViewerTest, KeysPageBackLeaveOrPageForward) {
  const std::string path = File(NumberedLines(70));
  struct Case {
    KeyCode key;
    const char* shown;  // the page's first line after the key, from the second page; "" left
  } cases[] = {
      {Key::Backspace, "Line 1"},
      {'9', "Line 1"},
      {'H', "Line 1"},
      {Key::Up, "Line 1"},
      {'I', "Line 1"},
      {Key::PgUp, "Line 1"},
      {Key::Esc, ""},
      {Key::CtrlC, ""},
      {'q', ""},
      {Key::AltFunctionKey(10), ""},
      {'-', ""},
      {Key::AltX, ""},
      {'Q', "Line 47"},
      {'h', "Line 47"},
      {Key::PgDn, "Line 47"},
      {Key::Enter, "Line 47"},
      {Key::Down, "Line 47"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const bool left = View(path, {Key::PgDn, c.key});
    EXPECT_EQ(left, std::string(c.shown).empty());
    if (!left) {
      EXPECT_EQ(Top(), c.shown);
    }
  }
}

TEST_F(TextViewerTest, ColourMarksSetTheLineColour) {
  const std::string path =
      File("~14Index\n~ab word\n~\nplain ~14 line\n~ 4Heading\n~30Blinking\n~7\n~09x\n");
  EXPECT_FALSE(View(path, {}));
  const struct {
    int row;
    const char* text;
    uint8_t attribute;
  } expected[] = {
      {3, "Index", 0x7E},  // yellow
      {4, " word", 0x70},  // letters are no number: black
      {5, "", Blue},       // a lone tilde: an empty row
      {6, "plain ~14 line", Blue},
      {7, "Heading", 0x74},   // a leading blank before the number
      {8, "Blinking", 0xFE},  // 30: yellow (14), blinking
      {9, "", 0x77},          // "~7": colour 7, no text
      {10, "x", 0x79},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(Row(e.row), e.text);
    EXPECT_EQ(console->AttrAt(1, e.row), std::string(e.text).empty() ? Blue : e.attribute);
  }
}

TEST_F(TextViewerTest, WholePagesShowNoExtraEmptyPage) {
  for (int lines : {23, 46}) {
    for (bool finalEnd : {true, false}) {
      SCOPED_TRACE(std::to_string(lines) + (finalEnd ? " with" : " without") + " a final end");
      const std::string path = File(NumberedLines(lines, "\n", finalEnd));
      const std::string lastTop = "Line " + std::to_string(lines - 22);
      if (lines == 23) {
        EXPECT_FALSE(View(path, {' '}));
      } else {
        EXPECT_FALSE(View(path, {' ', ' '}));
      }
      EXPECT_EQ(Top(), lastTop);
      EXPECT_EQ(Row(25), "Line " + std::to_string(lines));
    }
  }
}

TEST_F(TextViewerTest, CrLfLineEndsShowNoCr) {
  EXPECT_FALSE(View(File(NumberedLines(3, "\r\n")), {}));
  EXPECT_EQ(console->RowText(3).substr(0, 7), "Line 1 ");
  EXPECT_EQ(Row(5), "Line 3");
}

TEST_F(TextViewerTest, AnEmptyFileShowsOneEmptyPage) {
  const std::string path = File("");
  EXPECT_FALSE(View(path, {' ', ' ', Key::PgUp}));
  EXPECT_EQ(Row(2), "PGUP   PGDN    ESC");
  for (int y = 3; y <= 25; ++y) EXPECT_EQ(Row(y), "") << y;
  EXPECT_TRUE(View(path, {' ', Key::Esc}));
}

TEST_F(TextViewerTest, WhatCannotBeOpenedShowsNothing) {
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const std::string& path : {(dir / "missing").string(), (dir / "folder").string(),
                                  (dir / "fifo").string(), std::string()}) {
    SCOPED_TRACE(path);
    console.reset();
    console = std::make_unique<ScriptedConsole>();
    WriteAt("sheet", 1, 1, 0x07);
    EXPECT_TRUE(console->Run([&] { ViewTextFile("QUOREX.HLP", path); }));
    EXPECT_EQ(Row(1), "sheet");
  }
}

TEST_F(TextViewerTest, LongLinesAreCutAtTheScreenEdgeAndAt255) {
  const std::string longLine(300, 'x');
  const std::string path = File(longLine + "\nnext\n");
  EXPECT_FALSE(View(path, {}));
  EXPECT_EQ(Row(3), std::string(80, 'x'));
  EXPECT_EQ(Row(4), "next");
  EXPECT_FALSE(View(path, {}, 25, 255));
  EXPECT_EQ(Row(3), std::string(255, 'x'));
  EXPECT_EQ(Row(4), "next");
}

TEST_F(TextViewerTest, LargerScreensKeepThePageOnRows3To25) {
  EXPECT_FALSE(View(File(NumberedLines(60)), {}, 50, 120));
  EXPECT_EQ(Row(25), "Line 23");
  for (int y = 26; y <= 50; ++y) EXPECT_EQ(Row(y), "") << y;
  EXPECT_EQ(console->AttrAt(120, 1), 0x0A);
  EXPECT_EQ(console->AttrAt(120, 2), 0x1F);
  EXPECT_EQ(Row(1).substr(58), "Tessarine LIST V1.0");
}

int resizes = 0;
void CountResize() { ++resizes; }

TEST_F(TextViewerTest, AResizeRedrawsTheViewerPageAtTheNewSize) {
  const std::string path = File(NumberedLines(60));
  console.reset();
  console = std::make_unique<ScriptedConsole>();
  SetResizeHandler(CountResize);
  resizes = 0;
  console->PushKeys({' '});
  console->PushResize(40, 100);
  EXPECT_FALSE(console->Run([&] { ViewTextFile("view.txt", path); }));
  EXPECT_EQ(resizes, 0);
  EXPECT_EQ(console->RowText(1).size(), 100u);
  EXPECT_EQ(console->AttrAt(100, 2), 0x1F);
  EXPECT_EQ(Top(), "Line 24");
  EXPECT_EQ(Row(25), "Line 46");
  EXPECT_EQ(Row(26), "");
  // After the viewer the handler before it is back.
  console->PushResize(25, 80);
  EXPECT_FALSE(console->Run([] { GetKey(); }));
  EXPECT_EQ(resizes, 1);
}

}  // namespace
}  // namespace quorex
