/*
 * Checks the prompts by feeding scripted keys to a ScriptedConsole and looking at the answers and
 * the screen. Where Run is expected to give false, the keys run out while the question still
 * waits, which leaves the prompt and its field on the screen to be inspected. Where it is expected
 * to give true, the question has returned, and the tests look at the answer and mostly at the
 * blanked message line too. The number parser is tested directly, without a console.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "console/keys.h"
#include "console/test_console.h"

namespace quorex {
namespace {

void Push(ScriptedConsole& console, std::string_view text) { console.PushText(text); }

// True when the message line (row 24 of 80 x 25) is blank in colour 1 from end to end.
bool MessageLineBlank(const ScriptedConsole& console) {
  // Both the character and the colour are compared, since blanks left in the prompt's colour would
  // look empty by their characters alone.
  for (int x = 1; x <= 80; ++x)
    if (console.CharAt(x, 24) != ' ' || console.AttrAt(x, 24) != Colour(ColourEntry::Normal))
      return false;
  return true;
}

// The error line as shown while it waits for ESC: the message, ". Press ESC." centred in 79
// columns.
std::string ErrorLine(const std::string& message) {
  return CentreText(message + ". Press ESC.", 79);
}

// Looks at the waiting prompt first, then answers a second question on the same console.
TEST(AskStringTest, ReadsATextAfterThePrompt) {
  ScriptedConsole console;
  Push(console, "data.qrx");
  // While the prompt waits, the prompt is in colour 17 and the field starts after ": ".
  EXPECT_FALSE(console.Run([] { AskString("File to load", 79); }));
  EXPECT_EQ(console.RowText(24).substr(0, 23), "File to load: data.qrx ");
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Prompt));
  // The prompt and ": " take 12 + 2 = 14 columns, so column 14 is the last in the prompt's colour
  // and 15 the first of the field.
  EXPECT_EQ(console.AttrAt(14, 24), Colour(ColourEntry::Prompt));
  EXPECT_EQ(console.AttrAt(15, 24), Colour(ColourEntry::EditField));
  // The 8 typed characters fill columns 15 to 22, which puts the cursor at 23.
  EXPECT_EQ(console.terminal().presented().cursorX(), 23);

  StringAnswer answer;
  Push(console, "notes.txt\r");
  EXPECT_TRUE(console.Run([&] { answer = AskString("File to save", 79); }));
  EXPECT_FALSE(answer.cancelled);
  EXPECT_EQ(answer.text, "notes.txt");
  EXPECT_TRUE(MessageLineBlank(console));
}

// Covers the ways a typed text is lost or shortened: ESC drops it, maxLength cuts it, and without
// a maxLength it still ends at 255 characters.
TEST(AskStringTest, EscCancelsAndLongTextsAreCut) {
  ScriptedConsole console;
  StringAnswer answer;
  Push(console, "abc\x1b");
  EXPECT_TRUE(console.Run([&] { answer = AskString("File to load", 79); }));
  EXPECT_TRUE(answer.cancelled);
  EXPECT_EQ(answer.text, "");
  EXPECT_TRUE(MessageLineBlank(console));

  Push(console, std::string(100, 'x') + "\r");
  EXPECT_TRUE(console.Run([&] { answer = AskString("File to load", 79); }));
  EXPECT_EQ(answer.text, std::string(79, 'x'));

  // A maxLength of 0 sets no limit of the prompt's own, so 300 typed characters come back as the
  // first 255.
  Push(console, std::string(300, 'y') + "\r");
  EXPECT_TRUE(console.Run([&] { answer = AskString("Text", 0); }));
  EXPECT_EQ(answer.text, std::string(255, 'y'));
  EXPECT_FALSE(answer.cancelled);
}

// Neither question may wait for a key when its editor cannot be had, or the program would hang on
// a prompt without a field.
TEST(PromptsTest, AnEditorThatCannotBeMadeCancelsAtOnce) {
  ScriptedConsole console;
  Push(console, "7\r");
  StringAnswer text;
  // Starts with values a failed question does not give, so the checks below prove that the answer
  // was overwritten.
  NumberAnswer number{5, true};
  {
    // The failure lasts only for this block. The keys are pushed before it and the checks come
    // after it, so their own allocations are not affected.
    AllocFailureScope failure;
    failure.FailAll();
    EXPECT_TRUE(console.Run([&] {
      text = AskString("File to load", 79);
      number = AskNumber("New width", 3, 74);
    }));
  }
  EXPECT_TRUE(text.cancelled);
  EXPECT_EQ(text.text, "");
  EXPECT_FALSE(number.ok);
  EXPECT_EQ(number.number, 0);
  EXPECT_EQ(console.KeysLeft(), 2u);  // no key was read
  EXPECT_TRUE(MessageLineBlank(console));
}

TEST(AskKeyTest, WaitsForAKeyOfTheSet) {
  ScriptedConsole console;
  EXPECT_FALSE(console.Run([] { AskKey("Justification - (L)eft, (C)enter, (R)ight", "LCR"); }));
  // The prompt has 41 characters and ": " brings it to 43; the 44th column must still be blank, as
  // no key is echoed.
  EXPECT_EQ(console.RowText(24).substr(0, 44), "Justification - (L)eft, (C)enter, (R)ight:  ");
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Prompt));

  KeyAnswer answer;
  // The first three keys are passed over without ending the wait, and the small c then comes back
  // in upper case.
  console.PushKeys({'x', Key::Enter, Key::Right, 'c'});
  EXPECT_TRUE(console.Run([&] { answer = AskKey("Justification", "LCR"); }));
  EXPECT_EQ(answer.key, 'C');
  EXPECT_FALSE(answer.cancelled);
  EXPECT_TRUE(MessageLineBlank(console));

  console.PushKeys({Key::Esc});
  EXPECT_TRUE(console.Run([&] { answer = AskKey("Justification", "LCR"); }));
  EXPECT_EQ(answer.key, 27);
  EXPECT_TRUE(answer.cancelled);
  EXPECT_TRUE(MessageLineBlank(console));
}

TEST(AskYesNoTest, AcceptsYAndNInEitherCaseAndEsc) {
  ScriptedConsole console;
  EXPECT_FALSE(console.Run([] { AskYesNo("Save spreadsheet"); }));
  EXPECT_EQ(console.RowText(24).substr(0, 24), "Save spreadsheet (Y/N)? ");
  EXPECT_EQ(console.AttrAt(1, 24), Colour(ColourEntry::Prompt));

  // The longer lists put keys outside the set before the deciding one, to show that these are
  // skipped rather than taken as a no.
  const struct {
    std::vector<KeyCode> keys;
    bool yes, cancelled;
  } cases[] = {
      {{'y'}, true, false},           {{'Y'}, true, false},
      {{'n'}, false, false},          {{Key::Enter, 'q', Key::F1, ' ', 'N'}, false, false},
      {{'x', Key::Esc}, false, true},
  };
  for (const auto& c : cases) {
    for (KeyCode key : c.keys) console.PushKeys({key});
    YesNoAnswer answer;
    EXPECT_TRUE(console.Run([&] { answer = AskYesNo("Save spreadsheet"); }));
    // The last key of the list is the one that decides, so it names the case in a failure message.
    EXPECT_EQ(answer.yes, c.yes) << c.keys.back();
    EXPECT_EQ(answer.cancelled, c.cancelled) << c.keys.back();
    EXPECT_TRUE(MessageLineBlank(console));
  }
}

TEST(AskNumberTest, AcceptsWholeNumbersInRange) {
  // The field is as wide as the longer limit, so 3 to 75 leaves room for two characters, a sign or
  // '$' included. The empty text is the one case here that ends without a number, and it does so
  // without a complaint.
  const struct {
    const char* typed;
    int32_t low, high;
    int32_t number;
    bool ok;
  } cases[] = {
      {" 7", 3, 75, 7, true}, {"$A", 3, 75, 10, true}, {"75", 3, 75, 75, true},
      {"+9", 3, 75, 9, true}, {"$4b", 3, 75, 4, true},  // held to two characters: $4
      {"0", 0, 8, 0, true},   {"-5", -5, 5, -5, true}, {"", 3, 75, 0, false},
  };
  for (const auto& c : cases) {
    // A new console for each case makes the bell count start from zero.
    ScriptedConsole console;
    Push(console, std::string(c.typed) + "\r");
    NumberAnswer answer;
    EXPECT_TRUE(console.Run([&] { answer = AskNumber("New width", c.low, c.high); })) << c.typed;
    EXPECT_EQ(answer.ok, c.ok) << c.typed;
    EXPECT_EQ(answer.number, c.number) << c.typed;
    // No bell means that the text was taken, or given up when empty, without the error line being
    // shown.
    EXPECT_EQ(console.Bells(), 0) << c.typed;
    EXPECT_TRUE(MessageLineBlank(console)) << c.typed;
  }
}

TEST(AskNumberTest, ComplainsAboutWhatIsNoNumberInRangeAndEditsItAgain) {
  // Each text fits the two-character field, so it is refused for what it says and not because it
  // was cut. "2" and "76" lie just outside the limits; "7 " fails because nothing may follow the
  // digits.
  for (const char* typed : {"7x", "2", "76", " ", "$", "-", "+", "7 ", "$G", "3.", "-3"}) {
    ScriptedConsole console;
    // The script ends while the error line waits for ESC.
    Push(console, std::string(typed) + "\r");
    EXPECT_FALSE(console.Run([] { AskNumber("New width", 3, 75); })) << typed;
    EXPECT_EQ(console.RowText(25).substr(0, 79), ErrorLine("You must enter a number from 3 to 75"))
        << typed;
    EXPECT_EQ(console.Bells(), 1) << typed;

    // After ESC the same text is in the field with the cursor after it.
    Push(console, std::string(typed) + "\r\x1b");
    EXPECT_FALSE(console.Run([] { AskNumber("New width", 3, 75); })) << typed;
    const int length = static_cast<int>(std::strlen(typed));
    EXPECT_EQ(console.RowText(24).substr(0, 11 + length + 1),
              "New width: " + std::string(typed) + " ")
        << typed;
    // "New width: " takes 11 columns, so the field starts at 12; after "7x" the cursor stands at
    // 14.
    EXPECT_EQ(console.terminal().presented().cursorX(), 12 + length) << typed;

    // Correcting the text then gives the number.
    NumberAnswer answer;
    // Two backspaces empty the field for the one-character texts as well, where the second finds
    // nothing to delete. The 9 is then the whole text.
    Push(console, std::string(typed) + "\r\x1b\b\b9\r");
    EXPECT_TRUE(console.Run([&] { answer = AskNumber("New width", 3, 75); })) << typed;
    EXPECT_TRUE(answer.ok) << typed;
    EXPECT_EQ(answer.number, 9) << typed;
    EXPECT_TRUE(MessageLineBlank(console)) << typed;
  }
}

// Either limit can set the width: -100 is longer than 5 and gives four characters, 99999 is longer
// than 0 and gives five. The keys typed beyond that are dropped.
TEST(AskNumberTest, FieldHoldsTheLongerOfTheLimitsTexts) {
  ScriptedConsole console;
  Push(console, "-12345");
  EXPECT_FALSE(console.Run([] { AskNumber("Copy to", -100, 5); }));
  EXPECT_EQ(console.RowText(24).substr(0, 14), "Copy to: -123 ");

  Push(console, "123456");
  EXPECT_FALSE(console.Run([] { AskNumber("Copy to", 0, 99999); }));
  EXPECT_EQ(console.RowText(24).substr(0, 15), "Copy to: 12345 ");
}

TEST(AskNumberTest, EscCancels) {
  ScriptedConsole console;
  // Starts as a successful answer, so the checks show that ESC really resets both fields.
  NumberAnswer answer{7, true};
  // 12 lies within the limits, so nothing but the ESC can make this answer fail.
  Push(console, "12\x1b");
  EXPECT_TRUE(console.Run([&] { answer = AskNumber("New width", 3, 74); }));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.number, 0);
  EXPECT_TRUE(MessageLineBlank(console));
}

TEST(ParseWholeNumberTest, ReadsSignedDecimalAndHexadecimalNumbers) {
  // The cases pair the largest and smallest 32-bit values, in both bases, with positive numbers
  // one too large. The twenty nines would not fit 64 bits either, but parsing stops at the tenth
  // digit, where the limit is first passed. "- 1" and "$-1" fix the order: blanks, sign, '$',
  // digits.
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"12", true, 12},
      {"   -12", true, -12},
      {"+0", true, 0},
      {"007", true, 7},
      {"$ff", true, 255},
      {"$FF", true, 255},
      {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$7FFFFFFF", true, 2147483647},
      {"-$80000000", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$80000000", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"1 ", false, 0},
      {"- 1", false, 0},
      {"1.5", false, 0},
      {"$G", false, 0},
      {"0x10", false, 0},
      {"12a", false, 0},
      {"$-1", false, 0},
      {"--1", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<int32_t> value = ParseWholeNumber(c.text);
    EXPECT_EQ(value.has_value(), c.ok) << '"' << c.text << '"';
    // Reads the value only when there is one, so a wrongly refused text is reported by the check
    // above without reading an empty optional.
    if (value) {
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace quorex
