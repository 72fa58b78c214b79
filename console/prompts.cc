/*
 * Asks questions on the row above the last one and turns single keys or an edited text into an
 * answer. A question first builds a PromptLine, which writes the prompt and registers it for
 * redrawing, then reads keys directly or through a LineEditor, and blanks the row before it
 * returns. The PromptLine is a local of the question, so it lasts as long as the wait does.
 * Answers start out as cancelled or not ok, so the failing paths simply leave them untouched.
 */
#include "console/prompts.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "base/memory.h"
#include "base/text_conv.h"
#include "base/utility.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "console/screen.h"

namespace quorex {

namespace {

// Computed at each call, because the row count changes when the screen height is switched or the
// terminal is resized.
int MessageRow() { return ScreenState().rows - 1; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Owned<LineEditor> MakePromptEditor(std::string_view prompt, uint16_t maxLength, bool upperCase) {
  // "File to load" has 12 characters and ": " fills columns 13 and 14, so the field starts at 15.
  // The cap keeps a long prompt from wrapping round in the 8-bit column.
  const auto left = static_cast<uint8_t>(std::min<std::size_t>(prompt.size() + 3, 255));
  return MakeOwned<LineEditor>(left, 0, -1, maxLength, upperCase);
}

void WritePrompt(std::string_view text) {
  BlankMessageLine();
  WriteAt(text, 1, MessageRow(), Colour(ColourEntry::Prompt));
}

PromptLine::PromptLine(std::string_view prompt, std::string_view suffix) : text_(prompt) {
  text_.Append(suffix);
  WritePrompt(text_);
  // The overlay keeps this object's address, so the object must not move; that is why copying is
  // deleted.
  overlay_.Show(&Redraw, this);
}

void PromptLine::Redraw(void* self) { WritePrompt(static_cast<PromptLine*>(self)->text_); }

void BlankMessageLine() { ClearToEol(1, MessageRow(), Colour(ColourEntry::Normal)); }

StringAnswer AskString(std::string_view prompt, uint16_t maxLength) {
  StringAnswer answer;
  const PromptLine shown(prompt, ": ");
  Owned<LineEditor> editor = MakePromptEditor(prompt, maxLength, false);
  if (editor) {
    editor->Edit(0);
    try {
      // Making the string may throw. The text is taken before the cancelled flag is set, so a
      // failure leaves the answer empty and cancelled.
      answer.text = editor->text.AsString();
      answer.cancelled = editor->Escaped();
    } catch (const std::bad_alloc&) {
      ShowError("Out of memory");
    }
  }
  BlankMessageLine();
  return answer;
}

KeyAnswer AskKey(std::string_view prompt, std::string_view keys) {
  const PromptLine shown(prompt, ": ");
  KeyAnswer answer;
  answer.key = WaitForKeyIn(keys);
  answer.cancelled = answer.key == 27;
  BlankMessageLine();
  return answer;
}

YesNoAnswer AskYesNo(std::string_view prompt) {
  const PromptLine shown(prompt, " (Y/N)?");
  const uint8_t key = WaitForKeyIn("YN");
  BlankMessageLine();
  return {key == 'Y', key == 27};
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Catches an empty text, blanks alone, and a sign or '$' with no digit after it.
  if (i == text.size()) return std::nullopt;
  // The magnitude may reach 2^31 only for a negative number.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  // Checking the limit after each digit keeps the value at 2^31 or less, so the next
  // multiplication by 16 cannot overflow 64 bits.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    // Hexadecimal letters count as digits of 10 and more, so this also refuses the 'a' of "12a" in
    // base 10.
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  // Negated while still 64 bits wide, so that 2^31 becomes the lowest 32-bit value without
  // overflow.
  return static_cast<int32_t>(negative ? -value : value);
}

NumberAnswer AskNumber(std::string_view prompt, int32_t low, int32_t high) {
  NumberAnswer answer;
  const PromptLine shown(prompt, ": ");
  // Limits 3 and 75 give a field of 2 characters, -100 and 5 one of 4. The width is at least 1, so
  // it never turns into the 0 that means no limit.
  const std::size_t width =
      Max(FixedText().AppendNumber(low).size(), FixedText().AppendNumber(high).size());
  Owned<LineEditor> editor = MakePromptEditor(prompt, static_cast<uint16_t>(width), false);
  while (editor) {
    // The same editor is used in each round, so a refused text is still there to be corrected.
    editor->Edit(0);
    if (editor->Escaped() || editor->text.Length() == 0) break;
    const std::optional<int32_t> number = ParseWholeNumber(editor->text.View());
    if (number && low <= *number && *number <= high) {
      answer = {*number, true};
      break;
    }
    FixedText complaint("You must enter a number from ");
    complaint.AppendNumber(low).Append(" to ").AppendNumber(high);
    ShowError(complaint);
  }
  BlankMessageLine();
  return answer;
}

}  // namespace quorex
