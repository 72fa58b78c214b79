// The editing loop keeps four numbers: P, the cursor position in the text (1 to length + 1);
// S, the index of the first text character shown; L, the screen column where the text
// begins (left, or left + 1 while the left scroll mark shows); E, the last screen column used
// for text (R, or R - 1 while the right scroll mark shows). Before each key they are brought
// back so that the cursor lies in columns L to E and the marks show exactly where text is
// hidden.
#include "console/line_editor.h"

#include <string>
#include <string_view>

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

void LineEditor::Edit(int start) {
  escaped = false;
  // A field starts on the screen and leaves room for its marks within 255 columns.
  const int fieldLeft = Max(1, Min(left, 253));
  int rows = 0, columns = 0;  // the screen size the field was laid out for
  int r = 0, y = 0, e = 0, l = fieldLeft, s = 1;
  int p = start < 1 || start > text.Length() ? text.Length() + 1 : start;
  bool insert = true;

  // Resolves the field's right column and row for the current screen size and blanks it.
  const auto layOut = [&] {
    columns = screenInfo.columns;
    rows = screenInfo.rows;
    r = Min(right > 0 ? right : columns + right, columns);
    y = Max(1, Min(row > 0 ? row : rows + row, rows));
    if (y == rows && r == columns) --r;  // the bottom-right screen position is never written
    // Room for a mark at either end and one character between them.
    r = Max(r, fieldLeft + 2);
    e = r;
    l = fieldLeft;
    area.Init(static_cast<uint8_t>(fieldLeft), static_cast<uint8_t>(y), static_cast<uint8_t>(r),
              static_cast<uint8_t>(y), Colour(ColourEntry::EditField));
    area.Clear();
    s = Max(1, p - e + l);  // the cursor lands on the last column when the text is too long
  };
  layOut();

  for (;;) {
    // A terminal resized while a key was awaited moves the field with the screen's edges.
    if (screenInfo.columns != columns || screenInfo.rows != rows) layOut();
    const int length = text.Length();
    // Brings S, L and E back around the cursor and sets the marks.
    const auto follow = [&] {
      if (p > length) e = r;
      if (p < s || p > s + (e - l)) s = Max(1, p - e + l);
      if (s == 2 && l != fieldLeft) {
        l = fieldLeft;
        s = 1;
      }
      if (s <= 1) {
        l = fieldLeft;
      } else if (l == fieldLeft) {
        ++s;
        l = fieldLeft + 1;
      }
      if (s + (e - l) < length) {
        if (e == r) {
          if (l != fieldLeft) ++s;
          e = r - 1;
        }
      } else {
        e = r;
      }
    };
    follow();
    // A right mark that appears under the cursor (the cursor on the field's last column, the
    // text running on past it) pushes the text one more column left.
    if (p > s + (e - l)) follow();

    if (l != fieldLeft)
      WriteAt(std::string_view(&LeftMark, 1), fieldLeft, y, Colour(ColourEntry::EditMark));
    const std::string_view all = text.View();
    const std::string_view shown = static_cast<std::size_t>(s) <= all.size()
                                       ? all.substr(s - 1, e - l + 1)
                                       : std::string_view();
    WriteAt(FillText(shown, ' ', e - l + 1), l, y, Colour(ColourEntry::EditField));
    if (e != r) WriteAt(std::string_view(&RightMark, 1), r, y, Colour(ColourEntry::EditMark));

    GotoXY(l + p - s, y);
    KeyCode key;
    {
      ShownCursor cursor(insert ? screenInfo.blockCursor : screenInfo.startCursor);
      key = GetKey();
    }

    if (key >= 32 && key <= 126) {
      const bool adds = insert || p > length;
      if (adds && length >= maxLength) continue;
      char c = static_cast<char>(key);
      if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (adds) {
        if (!text.Insert(std::string_view(&c, 1), p)) continue;
      } else {
        text.SetChar(p, c);
      }
      ++p;
      continue;
    }
    switch (key) {
      case Key::Home:
        p = 1;
        break;
      case Key::End:
        p = length + 1;
        break;
      case Key::Backspace:
        if (p > 1) {
          text.Delete(p - 1, 1);
          --p;
        }
        break;
      case Key::Del:
        if (p <= length) text.Delete(p, 1);
        break;
      case Key::Left:
        if (p > 1) --p;
        break;
      case Key::Right:
        if (p <= length) ++p;
        break;
      case Key::Ins:
        insert = !insert;
        break;
      case Key::CtrlLeft:
        if (p > 1 && !BlankAt(text, p)) --p;
        while (p > 1 && BlankAt(text, p)) --p;
        while (p > 1 && !BlankAt(text, p - 1)) --p;
        break;
      case Key::CtrlRight:
        while (p <= length && !BlankAt(text, p)) ++p;
        while (p <= length && BlankAt(text, p)) ++p;
        break;
      case Key::Esc:
        text.Delete(1, text.Length());
        escaped = true;
        return;
      case Key::Enter:
        return;
      default:
        break;
    }
  }
}

}  // namespace quorex
