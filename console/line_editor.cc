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

void LineEditor::LayOut() {
  columns_ = screenInfo.columns;
  rows_ = screenInfo.rows;
  r_ = Min(right > 0 ? right : columns_ + right, columns_);
  y_ = Max(1, Min(row > 0 ? row : rows_ + row, rows_));
  if (y_ == rows_ && r_ == columns_) --r_;  // the bottom-right screen position is never written
  // Room for a mark at either end and one character between them.
  r_ = Max(r_, fieldLeft_ + 2);
  e_ = r_;
  l_ = fieldLeft_;
  area.Init(static_cast<uint8_t>(fieldLeft_), static_cast<uint8_t>(y_), static_cast<uint8_t>(r_),
            static_cast<uint8_t>(y_), Colour(ColourEntry::EditField));
  area.Clear();
  s_ = Max(1, p_ - e_ + l_);  // the cursor lands on the last column when the text is too long
}

void LineEditor::DrawField() {
  const int length = text.Length();
  const auto follow = [&] {
    if (p_ > length) e_ = r_;
    if (p_ < s_ || p_ > s_ + (e_ - l_)) s_ = Max(1, p_ - e_ + l_);
    if (s_ == 2 && l_ != fieldLeft_) {
      l_ = fieldLeft_;
      s_ = 1;
    }
    if (s_ <= 1) {
      l_ = fieldLeft_;
    } else if (l_ == fieldLeft_) {
      ++s_;
      l_ = fieldLeft_ + 1;
    }
    if (s_ + (e_ - l_) < length) {
      if (e_ == r_) {
        if (l_ != fieldLeft_) ++s_;
        e_ = r_ - 1;
      }
    } else {
      e_ = r_;
    }
  };
  follow();
  // A right mark that appears under the cursor (the cursor on the field's last column, the
  // text running on past it) pushes the text one more column left.
  if (p_ > s_ + (e_ - l_)) follow();

  if (l_ != fieldLeft_) {
    WriteAt(std::string_view(&LeftMark, 1), fieldLeft_, y_, Colour(ColourEntry::EditMark));
  }
  const std::string_view all = text.View();
  const std::string_view shown = static_cast<std::size_t>(s_) <= all.size()
                                     ? all.substr(s_ - 1, e_ - l_ + 1)
                                     : std::string_view();
  WriteAt(FillText(shown, ' ', e_ - l_ + 1), l_, y_, Colour(ColourEntry::EditField));
  if (e_ != r_) WriteAt(std::string_view(&RightMark, 1), r_, y_, Colour(ColourEntry::EditMark));
  GotoXY(l_ + p_ - s_, y_);
}

void LineEditor::Redraw(void* self) {
  LineEditor& editor = *static_cast<LineEditor*>(self);
  editor.LayOut();
  editor.DrawField();
}

void LineEditor::Edit(int start) {
  escaped = false;
  // A field starts on the screen and leaves room for its marks within 255 columns.
  fieldLeft_ = Max(1, Min(left, 253));
  p_ = start < 1 || start > text.Length() ? text.Length() + 1 : start;
  insert_ = true;
  LayOut();
  overlay_.Show(&Redraw, this);

  for (;;) {
    // A terminal resized while a key was awaited moves the field with the screen's edges.
    if (screenInfo.columns != columns_ || screenInfo.rows != rows_) LayOut();
    DrawField();
    const int length = text.Length();
    KeyCode key;
    {
      ShownCursor cursor(insert_ ? screenInfo.blockCursor : screenInfo.startCursor);
      key = GetKey();
    }

    if (key >= 32 && key <= 126) {
      const bool adds = insert_ || p_ > length;
      if (adds && length >= maxLength) continue;
      char c = static_cast<char>(key);
      if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (adds) {
        if (!text.Insert(std::string_view(&c, 1), p_)) continue;
      } else {
        text.SetChar(p_, c);
      }
      ++p_;
      continue;
    }
    switch (key) {
      case Key::Home:
        p_ = 1;
        break;
      case Key::End:
        p_ = length + 1;
        break;
      case Key::Backspace:
        if (p_ > 1) {
          text.Delete(p_ - 1, 1);
          --p_;
        }
        break;
      case Key::Del:
        if (p_ <= length) text.Delete(p_, 1);
        break;
      case Key::Left:
        if (p_ > 1) --p_;
        break;
      case Key::Right:
        if (p_ <= length) ++p_;
        break;
      case Key::Ins:
        insert_ = !insert_;
        break;
      case Key::CtrlLeft:
        if (p_ > 1 && !BlankAt(text, p_)) --p_;
        while (p_ > 1 && BlankAt(text, p_)) --p_;
        while (p_ > 1 && !BlankAt(text, p_ - 1)) --p_;
        break;
      case Key::CtrlRight:
        while (p_ <= length && !BlankAt(text, p_)) ++p_;
        while (p_ <= length && BlankAt(text, p_)) ++p_;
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
