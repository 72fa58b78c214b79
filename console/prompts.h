// The questions asked on the message line (row rows - 1): a text, one key out of a set, yes
// or no, a whole number in a range. Each writes its prompt at column 1 in colour 17, owns a
// short-lived LineEditor where it reads a text, and leaves the message line blank in colour 1
// when it returns. ESC cancels every question; a wrong number is complained about on the
// error line and the same text is edited again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/fixed_text.h"
#include "base/memory.h"
#include "console/line_editor.h"
#include "console/overlay.h"

namespace quorex {

struct StringAnswer {
  std::string text;  // the first 255 characters typed; empty when cancelled
  bool cancelled = true;
};

struct KeyAnswer {
  uint8_t key = 27;  // the upper-cased character, or 27 for ESC
  bool cancelled = true;
};

struct YesNoAnswer {
  bool yes = false;  // false also when cancelled
  bool cancelled = true;
};

struct NumberAnswer {
  int32_t number = 0;  // 0 unless ok
  bool ok = false;
};

// Asks prompt + ": " and reads a text of at most maxLength characters (0: no limit but the
// editor's) from an empty field. When the editor cannot be made (memory), returns at once
// with an empty text and cancelled true; so it does when the answer's text cannot be had
// ("Out of memory" shown).
StringAnswer AskString(std::string_view prompt, uint16_t maxLength);

// Asks prompt + ": " and waits for ESC or a key whose upper-cased character is in `keys`.
KeyAnswer AskKey(std::string_view prompt, std::string_view keys);

// Asks prompt + " (Y/N)?" and waits for Y, N (either case) or ESC.
YesNoAnswer AskYesNo(std::string_view prompt);

// Asks prompt + ": " and reads a whole number from low to high (see ParseWholeNumber). A text
// that is not such a number brings "You must enter a number from <low> to <high>" on the error
// line and is edited again. ESC or an empty text gives ok false; so does an editor that
// cannot be made (memory).
NumberAnswer AskNumber(std::string_view prompt, int32_t low, int32_t high);

// Reads a signed 32-bit whole number: leading blanks, an optional + or - sign, then decimal
// digits or '$' and hexadecimal digits (either case), and nothing after. No value when the
// text is anything else or the number does not fit 32 bits.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

// The editor of a prompt's answer: on the message line from the column after prompt + ": " to
// the last screen column, holding at most maxLength characters (0: no limit but the
// editor's). No object when memory runs out.
Owned<LineEditor> MakePromptEditor(std::string_view prompt, uint16_t maxLength, bool upperCase);

// Blanks the message line and writes `text` at its column 1 in colour 17.
void WritePrompt(std::string_view text);

// A prompt text on the message line while its question waits: written at once (WritePrompt)
// and again at the new message line after a size change (an overlay). The question's editor,
// made later, draws its field over it.
//
// The text lives in fixed storage (a screen row), so a question can be asked when no memory
// is left.
class PromptLine {
 public:
  // The text prompt + suffix (": ", " (Y/N)?"), cut to a screen row.
  PromptLine(std::string_view prompt, std::string_view suffix);
  PromptLine(const PromptLine&) = delete;
  PromptLine& operator=(const PromptLine&) = delete;

 private:
  static void Redraw(void* self);

  FixedText text_;
  Overlay overlay_;
};

// Blanks the message line from column 1 in colour 1.
void BlankMessageLine();

}  // namespace quorex
