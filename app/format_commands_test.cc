/*
 * Drives the format dialog and the three commands around it with queued key presses, and checks
 * the composed format byte, the formats stored in the sheet and the text on the screen. Some tests
 * call AskFormat directly inside the console's Run; the others go through the F10 menu, so the
 * menu letters come first in their key lists. Keys must be queued before the code that reads them
 * runs, and a dialog that finds no more keys stops at its open question, which is how the prompts
 * are examined.
 */
#include "app/format_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_one_sheet.h"
#include "cells/cell_format.h"
#include "console/keys.h"
#include "io/native_file.h"

namespace quorex {
namespace {

class FormatCommandsTest : public OneSheetTest {
 protected:
  // Gives nullopt when no format is stored for the cell, which then shows in the sheet's default
  // form; that differs from a stored byte of 0.
  std::optional<CellFormat> FormatAt(uint16_t col, uint16_t row) const {
    return app.sheet().formats().FormatAt({col, row});
  }
};

// The expected bytes add up from decimals in the low digit, 10h for centre or 20h for right, 40h
// for dollar and 80h for commas. Dollar with commas is thus 2 + 20h + 40h + 80h = E2h.
TEST_F(FormatCommandsTest, AskFormatComposesTheByte) {
  struct Case {
    std::vector<KeyCode> keys;
    bool completed;
    uint8_t byte;
  };
  const KeyCode Enter = Key::Enter;
  const KeyCode Esc = Key::Esc;
  const Case cases[] = {
      // Dollar: 2 decimals and right justification, no more questions.
      {{'Y', 'N'}, true, 0x62},
      {{'y', 'y'}, true, 0xE2},
      {{'N', '3', Enter, 'c', 'n'}, true, 0x13},
      {{'N', '8', Enter, 'R', 'N'}, true, 0x28},
      // The justification question ignores every key but L, C, R and ESC.
      {{'N', '0', Enter, 'x', '1', Enter, Key::Down, Key::F1, 'l', 'Y'}, true, 0x80},
      // A number of places out of range is complained about and edited again.
      {{'N', '9', Enter, Esc, Key::Backspace, '4', Enter, 'R', 'N'}, true, 0x24},
      // ESC at any question cancels.
      {{Esc}, false, 0},
      {{'Y', Esc}, false, 0},
      {{'N', Esc}, false, 0},
      {{'N', Enter}, false, 0},
      {{'N', '2', Enter, Esc}, false, 0},
      {{'N', '2', Enter, 'L', Esc}, false, 0},
  };
  for (const Case& c : cases) {
    for (KeyCode key : c.keys) app.Push({key});
    // 5Ah is none of the expected bytes, so a cancelled dialog that wrote to the format would be
    // noticed.
    CellFormat format(0x5A);
    bool completed = false;
    ASSERT_TRUE(app.console().Run([&] { completed = AskFormat(8, format); }));
    EXPECT_EQ(completed, c.completed) << int(c.byte);
    EXPECT_EQ(format.byte, c.completed ? c.byte : 0x5A) << int(c.byte);
    // The dialog must leave the message line blank whether it was completed or cancelled.
    EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));
  }
}

TEST_F(FormatCommandsTest, AskFormatAsksOnTheMessageLine) {
  const char* const prompts[] = {
      "Dollar format (Y/N)?", "Number of decimal places: ",
      "Justification - (L)eft, (C)enter, (R)ight: ", "Put commas in numbers (Y/N)?"};
  // Entry i answers just the questions before prompt i, so each dialog starts from the beginning
  // and runs out of keys at the prompt to be checked.
  const std::initializer_list<KeyCode> answers[] = {
      {}, {'N'}, {'N', '1', Key::Enter}, {'N', '1', Key::Enter, 'L'}};
  for (int i = 0; i < 4; ++i) {
    app.Push(answers[i]);
    CellFormat format;
    app.console().Run([&] { AskFormat(8, format); });  // stops at the question
    const std::string prompt = prompts[i];
    EXPECT_EQ(app.TextAt(1, MessageRow, prompt.size()), prompt);
    EXPECT_EQ(app.AttrAt(1, MessageRow), Colour(ColourEntry::Prompt));
  }
}

TEST_F(FormatCommandsTest, DollarFormatOfTheCursorCell) {
  Put("A1", "1234.5");
  // Entering the cell may have marked the sheet changed; with the mark cleared, the final check
  // can only be met by the format command.
  app.sheet().SetChanged(false);
  app.Keys({Key::F10, 'F', 'Y', 'N'});
  EXPECT_EQ(Shown(1, 1), " $ 1234.50");
  EXPECT_EQ(FormatAt(1, 1), CellFormat(0x62));
  EXPECT_EQ(FormatAt(2, 1), std::nullopt);
  EXPECT_TRUE(app.sheet().changed);
}

TEST_F(FormatCommandsTest, CommasMakeANumberRunIntoItsEmptyNeighbour) {
  Put("A1", "1234567.891");
  app.Push({Key::F10, 'F', 'N', '2', Key::Enter, 'R', 'Y'});
  app.RunLoop();
  // The text takes 12 characters in a column of 10, so its last two stand in B1.
  EXPECT_EQ(Shown(1, 1, 20), "1,234,567.89        ");
  // Back to no decimals: the text fits again and the neighbour is blank.
  app.Push({Key::F10, 'F', 'N', '0', Key::Enter, 'L', 'Y'});
  app.RunLoop();
  EXPECT_EQ(Shown(1, 1, 20), "1,234,568           ");
}

TEST_F(FormatCommandsTest, FormattingAnEmptyCellKeepsANeighboursTextRunningOverIt) {
  Put("A1", "'Hello world, this is long");
  app.Push({Key::F5});
  app.PushText("B1\r");
  app.Push({Key::F10, 'F', 'N', '0', Key::Enter, 'C', 'N'});
  app.RunLoop();
  EXPECT_EQ(FormatAt(2, 1), CellFormat(0x10));
  // The text is 25 characters long and covers B1 and half of C1; redrawing the row after
  // formatting B1 must not blank that part.
  EXPECT_EQ(Shown(1, 1, 30), "Hello world, this is long     ");
  // A number entered there later is centred.
  app.Type("1\r");
  EXPECT_EQ(Shown(2, 1), "    1     ");
}

TEST_F(FormatCommandsTest, CancelledFormatChangesNothing) {
  Put("A1", "2");
  app.sheet().SetChanged(false);
  // ESC comes at the justification question, after the decimals were accepted. AskFormat assigns
  // the format only at its end, and FormatCurrentCell returns before it stores anything.
  app.Keys({Key::F10, 'F', 'N', '3', Key::Enter, Key::Esc});
  EXPECT_EQ(FormatAt(1, 1), std::nullopt);
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(Shown(1, 1), "    2.0000");
}

TEST_F(FormatCommandsTest, BlockFormatFormatsEveryCellAndKeepsTheBlock) {
  Put("A1", "1234567.891");
  Put("C1", "2");
  app.sheet().SetChanged(false);
  app.Keys({Key::Home, Key::Ins, Key::Right, Key::Right, Key::F10, 'B', 'F', 'N', '2', Key::Enter,
            'R', 'Y'});
  // A1's text now runs into the empty B1.
  EXPECT_EQ(Shown(1, 1, 30), "1,234,567.89" + std::string(14, ' ') + "2.00");
  // B1 is empty but gets the block's format too: 2 decimals + 20h right + 80h commas = A2h.
  EXPECT_EQ(FormatAt(2, 1), CellFormat(0xA2));
  EXPECT_TRUE(app.sheet().changed);
  EXPECT_TRUE(app.sheet().blockMarked);
  EXPECT_EQ(app.AttrAt(ScreenX(1), ScreenY(1)), Colour(ColourEntry::MarkedBlock));
  EXPECT_EQ(app.AttrAt(ScreenX(2), ScreenY(1)), Colour(ColourEntry::MarkedBlock));
  // C1 is inside the block as well, but CellText tests for the cursor before the block, so the
  // cursor's colour wins.
  EXPECT_EQ(app.AttrAt(ScreenX(3), ScreenY(1)), Colour(ColourEntry::CellCursor));
}

TEST_F(FormatCommandsTest, RestoreTakesTheFormatsOffTheBlockOnly) {
  Put("A1", "1");
  Put("B1", "2");
  Put("C1", "3");
  app.Keys({Key::Home, Key::Ins, Key::Right, Key::Right, Key::F10, 'B', 'F', 'Y', 'N'});
  // Makes sure B1 had the dollar format to begin with; otherwise its missing format below would
  // prove nothing about the restore.
  ASSERT_EQ(Shown(2, 1), " $    2.00");
  // Block B1..B1: "R" in the Block menu is Restore default format.
  app.Keys({Key::Ins, Key::Left, Key::Ins, Key::F10, 'B', 'R'});
  // The format was stored for A1..C1 as one block; clearing B1 from the middle must leave both
  // outer cells with theirs.
  EXPECT_EQ(FormatAt(1, 1), CellFormat(0x62));
  EXPECT_EQ(FormatAt(2, 1), std::nullopt);
  EXPECT_EQ(FormatAt(3, 1), CellFormat(0x62));
  EXPECT_EQ(Shown(1, 1, 30), " $    1.00    2.0000 $    3.00");
  EXPECT_TRUE(app.sheet().blockMarked);
}

TEST_F(FormatCommandsTest, BlockFormatAndRestoreNeedAMarkedBlock) {
  Put("A1", "1");
  app.sheet().SetChanged(false);
  // Without a marked block FormatBlock returns before AskFormat, so no prompt appears.
  app.Keys({Key::F10, 'B', 'F'});
  EXPECT_EQ(app.RowText(MessageRow), std::string(80, ' '));  // no question asked
  app.Keys({Key::F10, 'B', 'R'});
  EXPECT_FALSE(app.sheet().changed);
  EXPECT_EQ(FormatAt(1, 1), std::nullopt);
}

}  // namespace
}  // namespace quorex

namespace quorex {
namespace {

// D at the justification question makes a date format: one more question for its style, and no
// commas question.
TEST_F(FormatCommandsTest, DateFormatIsAFurtherAnswer) {
  const KeyCode Enter = Key::Enter;
  struct Case {
    std::vector<KeyCode> keys;
    bool completed;
    uint8_t byte;
  };
  const Case cases[] = {
      {{'N', '2', Enter, 'D', 'I'}, true, 0x30}, {{'N', '0', Enter, 'd', 'm'}, true, 0x32},
      {{'N', '0', Enter, 'D', 'x', 'T'}, true, 0x34}, {{'N', '0', Enter, 'D', 'H'}, true, 0x36},
      {{'N', '0', Enter, 'D', Key::Esc}, false, 0},
  };
  for (const Case& c : cases) {
    for (KeyCode key : c.keys) app.Push({key});
    CellFormat format(0x5A);
    bool completed = false;
    ASSERT_TRUE(app.console().Run([&] { completed = AskFormat(8, format); }));
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(format.byte, c.completed ? c.byte : 0x5A);
  }
  app.Push({'N', '0', Enter, 'D'});
  CellFormat format;
  app.console().Run([&] { AskFormat(8, format); });  // stops at the style question
  const std::string prompt =
      "Date - (I)SO, (D)ay/month, (M)onth/day, d(O)ts, (T)ime, (B)oth, (H)our:min: ";
  EXPECT_EQ(app.TextAt(1, MessageRow, prompt.size()), prompt);
}

// A date shows on screen in its style, and the file holds the one format byte.
TEST_F(FormatCommandsTest, DatesOnScreenAndInTheFile) {
  Put("A1", "=@DATE(2026,12,25)+0.5");
  app.Keys({Key::F10, 'F', 'N', '0', Key::Enter, 'D', 'I'});
  // The value's half day is not shown in this style; the ten characters of the date just fill the
  // column.
  EXPECT_EQ(Shown(1, 1, 12), "2026-12-25  ");
  EXPECT_EQ(FormatAt(1, 1), CellFormat(0x30));
  // B is at position 5 of the style letters, so the stored byte becomes 30h + 5 = 35h, the one
  // looked for in the file.
  app.Keys({Key::F10, 'F', 'N', '0', Key::Enter, 'D', 'B'});
  EXPECT_EQ(Shown(1, 1, 20), "2026-12-25 12:00    ");  // runs into the empty neighbour
  const std::string name = ::testing::TempDir() + "/dates.qxs";
  ASSERT_TRUE(WriteNativeFile(app.sheet(), name).ok());
  std::FILE* file = std::fopen(name.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  // The int keeps EOF apart from a data byte of FFh, and zero bytes are appended like others, so
  // the search below sees the file's exact contents.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(file);
  // The format range A1..A1 and its byte 35h.
  EXPECT_NE(bytes.find(std::string("\x01\x00\x01\x00\x01\x00\x01\x00\x35", 9)), std::string::npos);
  std::remove(name.c_str());
}

}  // namespace
}  // namespace quorex
