/*
 * Drives the three prompts with scripted keys and checks both the value returned and what is left
 * on the screen. A script that ends in Enter on a good text, or in ESC, lets the prompt finish and
 * Run gives true. One that runs out while the prompt or its error still waits makes Run false,
 * which leaves the field or the complaint on the screen to be read.
 */
#include "console/cell_prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "base/text_conv.h"
#include "console/keys.h"
#include "console/test_console.h"

namespace quorex {
namespace {

// True when the message line (row 24 of 80 x 25) is blank in colour 1 from end to end.
bool MessageLineBlank(const ScriptedConsole& console) {
  for (int x = 1; x <= 80; ++x)
    if (console.CharAt(x, 24) != ' ' || console.AttrAt(x, 24) != Colour(ColourEntry::Normal))
      return false;
  return true;
}

// The error line as shown while it waits for ESC.
std::string ErrorLine(const std::string& message) {
  // Centred in 79 columns, so callers compare only the first 79 characters of row 25.
  return CentreText(message + ". Press ESC.", 79);
}

TEST(AskColumnTest, ReadsColumnLettersInUpperCase) {
  ScriptedConsole console;
  // Without an Enter the prompt is still editing when the keys run out, so the upper-cased field
  // can be read from row 24.
  console.PushText("ab");
  EXPECT_FALSE(console.Run([] { AskColumn("Column to change", 65535, 4); }));
  EXPECT_EQ(console.RowText(24).substr(0, 21), "Column to change: AB ");
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Prompt));

  // Letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, CV is 3 * 26 + 22 = 100, and CRXO
  // is 65535, the largest uint16_t. ESC gives 0 even with letters typed.
  const struct {
    const char* typed;
    uint16_t maxColumn;
    uint16_t column;
  } cases[] = {{"ab\r", 65535, 28}, {"crxo\r", 65535, 65535},
               {"CV\r", 100, 100},  {"abcde\r", 65535, 19010},  // held to 4 letters: ABCD
               {"\r", 65535, 0},    {"xy\x1b", 65535, 0}};
  for (const auto& c : cases) {
    // Starts at 1 so that an expected 0 must come from the prompt.
    uint16_t column = 1;
    console.PushText(c.typed);
    EXPECT_TRUE(console.Run([&] { column = AskColumn("Column to change", c.maxColumn, 4); }))
        << c.typed;
    EXPECT_EQ(column, c.column) << c.typed;
    EXPECT_TRUE(MessageLineBlank(console)) << c.typed;
  }
}

TEST(AskColumnTest, ComplainsAboutLettersThatNameNoColumnAndEditsThemAgain) {
  // CRXP is 65536 and CW is 101, each one past its limit; a digit or a leading space also spoils
  // the whole text.
  const struct {
    const char* typed;
    uint16_t maxColumn;
    const char* complaint;
  } cases[] = {
      {"A1", 65535, "You must enter a column from A to CRXO"},
      {"CRXP", 65535, "You must enter a column from A to CRXO"},
      {"CW", 100, "You must enter a column from A to CV"},
      {" A", 26, "You must enter a column from A to Z"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    console.PushText(std::string(c.typed) + "\r");
    EXPECT_FALSE(console.Run([&] { AskColumn("Column to delete", c.maxColumn, 4); })) << c.typed;
    EXPECT_EQ(console.RowText(25).substr(0, 79), ErrorLine(c.complaint)) << c.typed;

    // After ESC the text is edited again; fixing it gives the column.
    uint16_t column = 0;
    // The ESC here answers the error, not the prompt, so editing goes on with the rejected text.
    console.PushText(std::string(c.typed) + "\r\x1b");
    // Four deletions empty the field whatever was typed, since it holds at most 4 letters.
    console.PushKeys({Key::Home, Key::Del, Key::Del, Key::Del, Key::Del});
    console.PushText("b\r");
    EXPECT_TRUE(console.Run([&] { column = AskColumn("Column to delete", c.maxColumn, 4); }))
        << c.typed;
    EXPECT_EQ(column, 2) << c.typed;
    // One for each complaint: the first Run and the second each brought one.
    EXPECT_EQ(console.Bells(), 2) << c.typed;
    EXPECT_TRUE(MessageLineBlank(console)) << c.typed;
  }
}

TEST(AskRowTest, ReadsARowThroughTheNumberPrompt) {
  const struct {
    const char* typed;
    uint16_t row;
  } cases[] = {{"12\r", 12}, {"65535\r", 65535}, {"\r", 0}, {"7\x1b", 0}};
  for (const auto& c : cases) {
    ScriptedConsole console;
    uint16_t row = 1;
    console.PushText(c.typed);
    EXPECT_TRUE(console.Run([&] { row = AskRow("Row to delete", 65535); })) << c.typed;
    EXPECT_EQ(row, c.row) << c.typed;
    EXPECT_TRUE(MessageLineBlank(console)) << c.typed;
  }
  // The values just outside the range: 65536 must be refused as a number, since cut to 16 bits it
  // would pass for the 0 of a cancelled prompt.
  for (const char* typed : {"0\r", "65536\r", "-1\r"}) {
    ScriptedConsole console;
    console.PushText(typed);
    EXPECT_FALSE(console.Run([] { AskRow("Insert new row before row", 65535); })) << typed;
    EXPECT_EQ(console.RowText(25).substr(0, 79),
              ErrorLine("You must enter a number from 1 to 65535"))
        << typed;
  }
}

TEST(AskCellTest, ReadsTheCellNameAtTheStartOfTheText) {
  // Reading stops where the name ends, so "a1..b2" gives A1. "crxo65535" has 9 characters, exactly
  // the 4 + 6 - 1 that the field allows.
  const struct {
    const char* typed;
    bool ok;
    uint16_t col, row;
  } cases[] = {
      {"b7\r", true, 2, 7},     {"B7xyz\r", true, 2, 7}, {"crxo65535\r", true, 65535, 65535},
      {"a1..b2\r", true, 1, 1}, {"\r", false, 0, 0},     {"b7\x1b", false, 0, 0},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    // Starts as a good answer, so a cancelled prompt must be seen to replace it.
    CellAnswer answer{true, {9, 9}};
    console.PushText(c.typed);
    EXPECT_TRUE(console.Run([&] { answer = AskCell("Go to cell", 65535, 65535, 4, 6); }))
        << c.typed;
    EXPECT_EQ(answer.ok, c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(answer.pos, (CellPos{c.col, c.row})) << c.typed;
    }
    EXPECT_TRUE(MessageLineBlank(console)) << c.typed;
  }
}

TEST(AskCellTest, FieldIsAsLongAsTheLongestCellName) {
  ScriptedConsole console;
  // Of the 13 characters typed only the first 9 fit; the rest are dropped without ending the edit.
  console.PushText("abcd123456789");
  EXPECT_FALSE(console.Run([] { AskCell("Go to cell", 65535, 65535, 4, 6); }));
  EXPECT_EQ(console.RowText(24).substr(0, 22), "Go to cell: ABCD12345 ");
}

TEST(AskCellTest, ComplainsAboutATextThatIsNoCellAndEditsItAgain) {
  // In turn: a leading space, row 0, no column letters, column 101 and row 101, the last two just
  // past the limits of 100.
  for (const char* typed : {" B7", "A0", "7", "CW5", "A101"}) {
    ScriptedConsole console;
    console.PushText(std::string(typed) + "\r");
    EXPECT_FALSE(console.Run([] { AskCell("Copy to cell", 100, 100, 2, 4); })) << typed;
    EXPECT_EQ(console.RowText(25).substr(0, 79), ErrorLine("You must enter a legal cell")) << typed;

    // The text stays in the field; replacing it with a legal cell is accepted.
    CellAnswer answer;
    console.PushText(std::string(typed) + "\r\x1b");
    // The widths 2 and 4 allow 5 characters, so five deletions empty the field, and "cv100" then
    // fills it exactly.
    console.PushKeys({Key::Home, Key::Del, Key::Del, Key::Del, Key::Del, Key::Del});
    console.PushText("cv100\r");
    EXPECT_TRUE(console.Run([&] { answer = AskCell("Copy to cell", 100, 100, 2, 4); })) << typed;
    EXPECT_TRUE(answer.ok) << typed;
    EXPECT_EQ(answer.pos, (CellPos{100, 100})) << typed;
    EXPECT_TRUE(MessageLineBlank(console)) << typed;
  }
}

TEST(CellPromptsTest, AnEditorThatCannotBeMadeCancelsAtOnce) {
  ScriptedConsole console;
  console.PushText("B7\r");
  // Values that no cancelled prompt returns, so the checks below prove each call set its result.
  uint16_t column = 1, row = 1;
  CellAnswer cell{true, {1, 1}};
  {
    // The keys are pushed before this scope and the results checked after it, so allocation fails
    // only around the prompts.
    AllocFailureScope failure;
    failure.FailAll();
    EXPECT_TRUE(console.Run([&] {
      column = AskColumn("Column to change", 65535, 4);
      row = AskRow("Row to delete", 65535);
      cell = AskCell("Go to cell", 65535, 65535, 4, 6);
    }));
  }
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_FALSE(cell.ok);
  // B, 7 and Enter are all unread: a prompt without an editor must not swallow keys meant for what
  // comes next.
  EXPECT_EQ(console.KeysLeft(), 3u);
  EXPECT_TRUE(MessageLineBlank(console));
}

}  // namespace
}  // namespace quorex
