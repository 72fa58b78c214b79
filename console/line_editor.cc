#include "console/line_editor.h"

#include <string>
#include <string_view>

#include "base/cp437_text.h"
#include "base/fixed_text.h"
#include "base/text_conv.h"
#include "base/utility.h"
#include "console/keyboard.h"
#include "console/virtual_screen.h"

namespace quorex {

namespace {

constexpr char LeftMark = 17;
constexpr char RightMark = 16;

// Hides the cursor when the key wait ends, also when the wait is cut short.
class ShownCursor {
 public:
  explicit ShownCursor(uint16_t shape) { SetCursorShape(shape); }
  ~ShownCursor() { SetCursorShape(HiddenCursor); }
  ShownCursor(const ShownCursor&) = delete;
  ShownCursor& operator=(const ShownCursor&) = delete;
};

// A position past the end of the text counts as a blank for the word moves.
bool BlankAt(const TextBuffer& text, int pos) {
  return pos > text.Length() || text.Char(pos) == ' ';
}

}  // namespace

LineEditor::LineEditor(uint8_t left, int16_t right, int16_t row, uint16_t maxLength, bool upperCase)
    : left(left),
      right(right),
      row(row),
      maxLength(maxLength == 0 ? MaxTextLength : maxLength),
      upperCase(upperCase) {}

void LineEditor::LayOut() {
  Field& f = field_;
  f.columns = ScreenState().columns;
  f.rows = ScreenState().rows;
  f.right = Min(right > 0 ? right : f.columns + right, f.columns);
  f.y = Max(1, Min(row > 0 ? row : f.rows + row, f.rows));
  if (f.y == f.rows && f.right == f.columns)
    --f.right;  // the bottom-right position is never written
  // Room for a mark at either end and one character between them.
  f.right = Max(f.right, f.left + 2);
  f.textRight = f.right;
  f.textLeft = f.left;
  area.Init(static_cast<uint8_t>(f.left), static_cast<uint8_t>(f.y), static_cast<uint8_t>(f.right),
            static_cast<uint8_t>(f.y), Colour(ColourEntry::EditField));
  area.Clear();
  // The cursor lands on the last column when the text is too long.
  f.firstShown = Max(1, f.cursor - f.textRight + f.textLeft);
}

void LineEditor::ScrollToCursor() {
  Field& f = field_;
  const int length = text.Length();
  if (f.cursor > length) f.textRight = f.right;
  if (f.cursor < f.firstShown || f.cursor > f.LastShown()) {
    f.firstShown = Max(1, f.cursor - f.textRight + f.textLeft);
  }
  // Only the first character would hide behind the left mark: it shows instead of the mark.
  if (f.firstShown == 2 && f.textLeft != f.left) {
    f.textLeft = f.left;
    f.firstShown = 1;
  }
  if (f.firstShown <= 1) {
    f.textLeft = f.left;
  } else if (f.textLeft == f.left) {
    ++f.firstShown;
    f.textLeft = f.left + 1;
  }
  if (f.LastShown() < length) {
    if (f.textRight == f.right) {
      if (f.textLeft != f.left) ++f.firstShown;
      f.textRight = f.right - 1;
    }
  } else {
    f.textRight = f.right;
  }
}

void LineEditor::DrawField() {
  const Field& f = field_;
  ScrollToCursor();
  // A right mark that appears under the cursor (the cursor on the field's last column, the
  // text running on past it) pushes the text one more column left.
  if (f.cursor > f.LastShown()) ScrollToCursor();

  if (f.textLeft != f.left) {
    WriteAt(std::string_view(&LeftMark, 1), f.left, f.y, Colour(ColourEntry::EditMark));
  }
  const std::string_view all = text.View();
  const int width = f.textRight - f.textLeft + 1;
  const std::string_view shown = static_cast<std::size_t>(f.firstShown) <= all.size()
                                     ? all.substr(f.firstShown - 1, width)
                                     : std::string_view();
  WriteAt(FilledText(shown, ' ', width), f.textLeft, f.y, Colour(ColourEntry::EditField));
  if (f.textRight != f.right) {
    WriteAt(std::string_view(&RightMark, 1), f.right, f.y, Colour(ColourEntry::EditMark));
  }
  GotoXY(f.textLeft + f.cursor - f.firstShown, f.y);
}

void LineEditor::Redraw(void* self) {
  LineEditor& editor = *static_cast<LineEditor*>(self);
  editor.LayOut();
  editor.DrawField();
}

KeyCode LineEditor::ReadKey() const {
  ShownCursor cursor(field_.insert ? ScreenState().blockCursor : ScreenState().startCursor);
  return GetKey();
}

void LineEditor::Type(char c) {
  int& cursor = field_.cursor;
  const bool adds = field_.insert || cursor > text.Length();
  if (adds && text.Length() >= maxLength) return;
  if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (adds) {
    if (!text.Insert(std::string_view(&c, 1), cursor)) return;
  } else {
    text.SetChar(cursor, c);
  }
  ++cursor;
}

void LineEditor::WordLeft() {
  int& cursor = field_.cursor;
  if (cursor > 1 && !BlankAt(text, cursor)) --cursor;
  while (cursor > 1 && BlankAt(text, cursor)) --cursor;
  while (cursor > 1 && !BlankAt(text, cursor - 1)) --cursor;
}

void LineEditor::WordRight() {
  int& cursor = field_.cursor;
  const int length = text.Length();
  while (cursor <= length && !BlankAt(text, cursor)) ++cursor;
  while (cursor <= length && BlankAt(text, cursor)) ++cursor;
}

LineEditor::Outcome LineEditor::Apply(KeyCode key) {
  if (key >= 32 && key <= 126) {
    Type(static_cast<char>(key));
    return Outcome::Editing;
  }
  int& cursor = field_.cursor;
  const int length = text.Length();
  switch (key) {
    case Key::Home:
      cursor = 1;
      break;
    case Key::End:
      cursor = length + 1;
      break;
    case Key::Backspace:
      if (cursor > 1) {
        text.Delete(cursor - 1, 1);
        --cursor;
      }
      break;
    case Key::Del:
      if (cursor <= length) text.Delete(cursor, 1);
      break;
    case Key::Left:
      if (cursor > 1) --cursor;
      break;
    case Key::Right:
      if (cursor <= length) ++cursor;
      break;
    case Key::Paste:
      // Pasted text is typed as it stands, its line ends and tabs as blanks.
      {
        uint32_t unmapped = 0;
        for (char c : Cp437OfUtf8(TakePastedText(), unmapped)) {
          Type(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
        }
      }
      break;
    case Key::Ins:
      field_.insert = !field_.insert;
      break;
    case Key::CtrlLeft:
      WordLeft();
      break;
    case Key::CtrlRight:
      WordRight();
      break;
    case Key::Esc:
      text.Delete(1, text.Length());
      return Outcome::Escaped;
    case Key::Enter:
      return Outcome::Entered;
    default:
      break;
  }
  return Outcome::Editing;
}

void LineEditor::Edit(int start) {
  escaped = false;
  // A field starts on the screen and leaves room for its marks within 255 columns.
  field_.left = Max(1, Min(left, 253));
  field_.cursor = start < 1 || start > text.Length() ? text.Length() + 1 : start;
  field_.insert = true;
  LayOut();
  overlay_.Show(&Redraw, this);
  for (;;) {
    // A terminal resized while a key was awaited moves the field with the screen's edges.
    if (ScreenState().columns != field_.columns || ScreenState().rows != field_.rows) LayOut();
    DrawField();
    switch (Apply(ReadKey())) {
      case Outcome::Editing:
        break;
      case Outcome::Entered:
        return;
      case Outcome::Escaped:
        escaped = true;
        return;
    }
  }
}

}  // namespace quorex
