#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/utility.h"
#include "console/keys.h"
#include "console/test_console.h"

namespace quorex {
namespace {

// One step of a key script: a key code, or the characters of a text typed one by one.
struct Step {
  Step(KeyCode key) : keys{key} {}  // NOLINT: implicit so that scripts read naturally
  Step(const char* text) {          // NOLINT
    for (; *text != '\0'; ++text) keys.push_back(static_cast<uint8_t>(*text));
  }
  std::vector<KeyCode> keys;
};

using Script = std::vector<Step>;

void Push(ScriptedConsole& console, const Script& script) {
  for (const Step& step : script)
    for (KeyCode key : step.keys) console.PushKeys({key});
}

// Fills the editor, runs one Edit over the script and answers whether the edit ended by
// itself (Enter or ESC) before the keys ran out.
bool RunEdit(ScriptedConsole& console, LineEditor& editor, const std::string& text, int start,
             const Script& script) {
  EXPECT_TRUE(editor.text.Assign(text));
  Push(console, script);
  return console.Run([&] { editor.Edit(start); });
}

// Columns x1..x2 of screen row y.
std::string Columns(const ScriptedConsole& console, int y, int x1, int x2) {
  return console.RowText(y).substr(x1 - 1, x2 - x1 + 1);
}

const char Left = 17;   // shown while text is hidden on the left
const char Right = 16;  // shown while text is hidden on the right

TEST(LineEditorTest, ScrollsTheTextAndShowsMarksWhereTextIsHidden) {
  // A field of ten columns, 11 to 20; each script ends at the next key wait, so the screen
  // shows the field as the user sees it then.
  const struct {
    const char* name;
    const char* text;
    int start;
    Script keys;
    std::string field;
    int cursorX;
  } cases[] = {
      {"nine typed characters fit", "", 0, {"abcdefghi"}, "abcdefghi ", 20},
      {"the tenth scrolls left", "", 0, {"abcdefghij"}, Left + std::string("cdefghij "), 20},
      {"typing on keeps the cursor last",
       "",
       0,
       {"abcdefghijkl"},
       Left + std::string("efghijkl "),
       20},
      {"Home shows the start",
       "",
       0,
       {"abcdefghijkl", Key::Home},
       "abcdefghi" + std::string(1, Right),
       11},
      {"End goes back",
       "",
       0,
       {"abcdefghijkl", Key::Home, Key::End},
       Left + std::string("efghijkl "),
       20},
      {"both marks in the middle",
       "",
       0,
       {"abcdefghijkl", Key::Home, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right,
        Key::Right, Key::Right, Key::Right, Key::Right},
       Left + std::string("cdefghij") + Right,
       19},
      {"a long text from its start",
       "abcdefghijkl",
       1,
       {},
       "abcdefghi" + std::string(1, Right),
       11},
      {"a long text from its end", "abcdefghijkl", 0, {}, Left + std::string("efghijkl "), 20},
      {"a start on the last column keeps the cursor off the mark",
       "abcdefghijkl",
       10,
       {},
       Left + std::string("cdefghij") + Right,
       19},
      {"deleting the hidden rest drops the mark",
       "abcdefghijkl",
       1,
       {Key::Del, Key::Del, Key::Del},
       "defghijkl ",
       11},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    LineEditor editor(11, 20, 5, 0, false);
    EXPECT_FALSE(RunEdit(console, editor, c.text, c.start, c.keys)) << c.name;
    EXPECT_EQ(Columns(console, 5, 11, 20), c.field) << c.name;
    EXPECT_EQ(console.terminal().presented().cursorX(), c.cursorX) << c.name;
    EXPECT_EQ(console.terminal().presented().cursorY(), 5) << c.name;
    for (int x = 11; x <= 20; ++x) {
      const char ch = console.CharAt(x, 5);
      const bool mark = (x == 11 && ch == Left) || (x == 20 && ch == Right);
      EXPECT_EQ(console.AttrAt(x, 5), Colour(mark ? ColourEntry::EditMark : ColourEntry::EditField))
          << c.name << " column " << x;
    }
    EXPECT_EQ(console.CharAt(10, 5), ' ') << c.name;  // nothing drawn outside the field
    EXPECT_EQ(console.CharAt(21, 5), ' ') << c.name;
  }
}

TEST(LineEditorTest, FieldAlwaysShowsAWindowOfTheTextAroundTheCursor) {
  // Random key scripts over a narrow field (columns 11 to 16) and random start positions; at
  // every key wait the field must show the text from some index o on, with a left mark
  // exactly when o > 0, a right mark exactly when text is hidden past the field, and the
  // cursor on a text column within 1 .. length + 1.
  const KeyCode keys[] = {'a',      'b',       ' ',           ' ',           Key::Home,
                          Key::End, Key::Left, Key::Left,     Key::Right,    Key::Backspace,
                          Key::Del, Key::Ins,  Key::CtrlLeft, Key::CtrlRight};
  std::mt19937 random(4);
  for (int round = 0; round < 12; ++round) {
    std::string initial;
    for (int n = static_cast<int>(random() % 20); n > 0; --n) initial += "ab "[random() % 3];
    const int start = static_cast<int>(random() % (initial.size() + 2));
    std::vector<KeyCode> script;
    for (int n = 0; n < 80; ++n) script.push_back(keys[random() % std::size(keys)]);
    for (std::size_t prefix = 0; prefix <= script.size(); ++prefix) {
      ScriptedConsole console;
      LineEditor editor(11, 16, 5, 12, false);
      ASSERT_TRUE(editor.text.Assign(initial));
      for (std::size_t i = 0; i < prefix; ++i) console.PushKeys({script[i]});
      ASSERT_FALSE(console.Run([&] { editor.Edit(start); }));
      const std::string text(editor.text.View());
      const std::string field = Columns(console, 5, 11, 16);
      const bool leftMark = field.front() == Left;
      const bool rightMark = field.back() == Right;
      const int first = leftMark ? 12 : 11;  // screen column of the first text character
      const std::string shown = field.substr(first - 11, field.size() - (first - 11) - rightMark);
      const int cursorX = console.terminal().presented().cursorX();
      bool fits = false;
      // Without a left mark the field shows the text from its start; with one, from some
      // later index.
      const std::size_t lastStart = leftMark ? text.size() : 0;
      for (std::size_t o = leftMark ? 1 : 0; o <= lastStart; ++o) {
        std::string window = text.substr(Min(o, text.size()), shown.size());
        window.resize(shown.size(), ' ');
        const bool hiddenRight = o + shown.size() < text.size();
        const int p = static_cast<int>(o) + 1 + (cursorX - first);
        fits = fits || (window == shown && hiddenRight == rightMark && cursorX >= first &&
                        cursorX < first + static_cast<int>(shown.size()) &&
                        p <= static_cast<int>(text.size()) + 1);
      }
      ASSERT_TRUE(fits) << "text \"" << text << "\" field \"" << field << "\" cursor " << cursorX
                        << " round " << round << " keys " << prefix;
      ASSERT_EQ(console.CharAt(10, 5), ' ');
      ASSERT_EQ(console.CharAt(17, 5), ' ');
    }
  }
}

TEST(LineEditorTest, ResolvesTheFieldFromTheScreenEdges) {
  ScriptedConsole console;
  LineEditor message(5, 0, -1, 0, false);
  EXPECT_FALSE(RunEdit(console, message, "", 0, {}));
  EXPECT_EQ(message.area.x1, 5);
  EXPECT_EQ(message.area.x2, 80);
  EXPECT_EQ(message.area.y1, 24);
  EXPECT_EQ(message.area.colour, Colour(ColourEntry::EditField));

  LineEditor inset(1, -10, -20, 0, false);
  EXPECT_FALSE(RunEdit(console, inset, "", 0, {}));
  EXPECT_EQ(inset.area.x2, 70);
  EXPECT_EQ(inset.area.y1, 5);
}

TEST(LineEditorTest, NeverWritesTheBottomRightScreenCell) {
  ScriptedConsole console;
  WriteAt("Z", 80, 25, 0x07);
  LineEditor editor(1, 0, 0, 0, false);
  EXPECT_TRUE(RunEdit(console, editor, "", 0,
                      {std::string(100, 'x').c_str(), Key::Home, Key::End, Key::Enter}));
  EXPECT_EQ(editor.area.x2, 79);
  EXPECT_EQ(editor.area.y1, 25);
  EXPECT_EQ(console.CharAt(80, 25), 'Z');
  EXPECT_EQ(console.AttrAt(80, 25), 0x07);
  EXPECT_EQ(console.CharAt(1, 25), Left);
  EXPECT_EQ(editor.text.Length(), 100);
}

TEST(LineEditorTest, KeepsWithinMaxLengthInInsertAndOverwriteModes) {
  const struct {
    const char* name;
    uint16_t maxLength;
    const char* text;
    Script keys;
    const char* result;
  } cases[] = {
      {"insert at the end of a full text", 3, "abc", {"x"}, "abc"},
      {"insert inside a full text", 3, "abc", {Key::Home, "x"}, "abc"},
      {"overwrite on a character", 3, "abc", {Key::Ins, Key::Home, "xy"}, "xyc"},
      {"overwrite after the last character", 3, "abc", {Key::Ins, "x"}, "abc"},
      {"overwrite appends while there is room", 3, "ab", {Key::Ins, "xy"}, "abx"},
      {"insert fills up to the limit", 3, "", {"abcd"}, "abc"},
      {"Ins again goes back to inserting",
       5,
       "abc",
       {Key::Ins, Key::Home, "x", Key::Ins, "y"},
       "xybc"},
      {"a text already past the limit keeps what it has",
       2,
       "abcd",
       {Key::Home, "x", Key::Del},
       "bcd"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    LineEditor editor(1, 0, -1, c.maxLength, false);
    Script keys = c.keys;
    keys.push_back(Key::Enter);
    EXPECT_TRUE(RunEdit(console, editor, c.text, 0, keys)) << c.name;
    EXPECT_EQ(editor.text.AsString(), c.result) << c.name;
  }
  EXPECT_EQ(LineEditor(1, 0, -1, 0, false).maxLength, LineEditor::MaxTextLength);
  EXPECT_EQ(LineEditor::MaxTextLength, 65521);
}

TEST(LineEditorTest, EditingKeys) {
  // Each script ends with Enter; the result shows where the cursor was by what was typed.
  const struct {
    const char* text;
    int start;
    Script keys;
    const char* result;
  } cases[] = {
      {"abc", 0, {"d"}, "abcd"},
      {"abc", 1, {"x"}, "xabc"},
      {"abc", 2, {"x"}, "axbc"},
      {"abc", 9, {"x"}, "abcx"},  // a start past the end is the end
      {"abc", 0, {Key::Home, "x"}, "xabc"},
      {"abc", 1, {Key::End, "x"}, "abcx"},
      {"abc", 0, {Key::Backspace}, "ab"},
      {"abc", 1, {Key::Backspace}, "abc"},
      {"abc", 2, {Key::Del}, "ac"},
      {"abc", 0, {Key::Del}, "abc"},
      {"abc", 0, {Key::Left, Key::Left, "x"}, "axbc"},
      {"abc", 1, {Key::Left, "x"}, "xabc"},
      {"abc", 1, {Key::Right, Key::Right, Key::Right, Key::Right, "x"}, "abcx"},
      {"abc", 0, {Key::F1, Key::Tab, Key::Up, Key::PgDn, 200, Key::AltX, "x"}, "abcx"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    LineEditor editor(1, 0, -1, 0, false);
    Script keys = c.keys;
    keys.push_back(Key::Enter);
    EXPECT_TRUE(RunEdit(console, editor, c.text, c.start, keys)) << c.text << " " << c.start;
    EXPECT_EQ(editor.text.AsString(), c.result) << c.text << " " << c.start;
    EXPECT_FALSE(editor.Escaped());
  }
}

TEST(LineEditorTest, WordMoves) {
  const struct {
    const char* text;
    int start;
    Script keys;
    const char* result;
  } cases[] = {
      {"ab cd", 0, {Key::CtrlLeft, "|"}, "ab |cd"},
      {"ab cd", 0, {Key::CtrlLeft, Key::CtrlLeft, "|"}, "|ab cd"},
      {"ab cd", 1, {Key::CtrlRight, "|"}, "ab |cd"},
      {"ab cd", 1, {Key::CtrlRight, Key::CtrlRight, "|"}, "ab cd|"},
      {"ab cd", 1, {Key::CtrlLeft, "|"}, "|ab cd"},
      {"ab cd", 0, {Key::CtrlRight, "|"}, "ab cd|"},
      {"ab   cd  ", 0, {Key::CtrlLeft, "|"}, "ab   |cd  "},
      {"ab   cd  ", 4, {Key::CtrlRight, "|"}, "ab   |cd  "},
      {"ab cd", 5, {Key::CtrlLeft, "|"}, "ab |cd"},  // from inside a word to its start
      {"ab cd", 4, {Key::CtrlLeft, "|"}, "|ab cd"},  // from a word's start to the one before
      {"  ab", 3, {Key::CtrlLeft, "|"}, "|  ab"},
  };
  for (const auto& c : cases) {
    ScriptedConsole console;
    LineEditor editor(1, 0, -1, 0, false);
    Script keys = c.keys;
    keys.push_back(Key::Enter);
    EXPECT_TRUE(RunEdit(console, editor, c.text, c.start, keys)) << c.text << " " << c.start;
    EXPECT_EQ(editor.text.AsString(), c.result) << c.text << " " << c.start;
  }
}

TEST(LineEditorTest, EscEmptiesTheTextAndReportsIt) {
  ScriptedConsole console;
  LineEditor editor(1, 0, -1, 0, false);
  EXPECT_TRUE(RunEdit(console, editor, "old", 0, {"typed", Key::Esc}));
  EXPECT_TRUE(editor.Escaped());
  EXPECT_EQ(editor.text.Length(), 0);
  // Escaped describes only the last edit; the text is kept between edits.
  EXPECT_TRUE(RunEdit(console, editor, "kept", 0, {Key::Enter}));
  EXPECT_FALSE(editor.Escaped());
  EXPECT_EQ(editor.text.AsString(), "kept");
  EXPECT_EQ(Columns(console, 24, 1, 5), "kept ");
}

TEST(LineEditorTest, UpperCasesTypedLettersWhenAsked) {
  ScriptedConsole console;
  LineEditor editor(1, 0, -1, 0, true);
  EXPECT_TRUE(RunEdit(console, editor, "ab", 0, {"cD1z{", Key::Enter}));
  EXPECT_EQ(editor.text.AsString(), "abCD1Z{");  // only what is typed is upper-cased
}

TEST(LineEditorTest, ShowsTheCursorOnlyWhileWaitingForAKey) {
  ScriptedConsole console;
  ASSERT_NE(ScreenState().blockCursor, ScreenState().startCursor);
  LineEditor editor(1, 0, -1, 0, false);
  EXPECT_FALSE(RunEdit(console, editor, "", 0, {"a"}));
  EXPECT_EQ(console.terminal().presented().cursorShape(), ScreenState().blockCursor);  // insert
  EXPECT_EQ(console.screen().cursorShape(), HiddenCursor);

  EXPECT_FALSE(RunEdit(console, editor, "", 0, {Key::Ins}));
  EXPECT_EQ(console.terminal().presented().cursorShape(), ScreenState().startCursor);  // overwrite

  EXPECT_TRUE(RunEdit(console, editor, "", 0, {Key::Ins, Key::Enter}));
  EXPECT_EQ(console.screen().cursorShape(), HiddenCursor);
  // Every edit starts in insert mode.
  EXPECT_FALSE(RunEdit(console, editor, "", 0, {}));
  EXPECT_EQ(console.terminal().presented().cursorShape(), ScreenState().blockCursor);
}

TEST(LineEditorTest, DropsACharacterTheTextCannotMakeRoomFor) {
  ScriptedConsole console;
  LineEditor editor(1, 0, -1, 0, false);
  Push(console, {"abcdefghijklmnopqrst", Key::Home, Key::Del, Key::Enter});
  {
    AllocFailureScope failure;
    failure.FailPastBudget(16);  // room for the first 16 characters only
    EXPECT_TRUE(console.Run([&] { editor.Edit(0); }));
  }
  EXPECT_EQ(editor.text.AsString(), "bcdefghijklmnop");
}

TEST(LineEditorTest, FollowsTheScreenEdgesWhenTheTerminalIsResized) {
  ScriptedConsole console(30, 80);  // a tall screen follows the terminal's height
  LineEditor editor(1, 0, -1, 0, false);
  EXPECT_TRUE(editor.text.Assign("ab"));
  console.PushKeys({'c'});
  console.PushResize(40, 100);
  console.PushKeys({'d'});
  EXPECT_FALSE(console.Run([&] { editor.Edit(0); }));
  EXPECT_EQ(editor.area.y1, 39);
  EXPECT_EQ(editor.area.x2, 100);
  EXPECT_EQ(Columns(console, 39, 1, 5), "abcd ");
  EXPECT_EQ(console.terminal().presented().cursorX(), 5);
  EXPECT_EQ(console.terminal().presented().cursorY(), 39);
}

}  // namespace
}  // namespace quorex
