// LineEditor: the one-row input field through which the user types every text. It shows a
// window onto a text of up to MaxTextLength characters, with a cursor, insert and overwrite
// modes, word moves and scroll marks (characters 17 and 16 in ColourEntry::EditMark) where
// text is hidden to the left or right of the field.
//
// The editor owns its text. Between edits it keeps the text, so a caller can fill it, edit it,
// and edit the same text again. The field is drawn while Edit runs and stays on the screen
// afterwards; the caller blanks it (`area`) or the whole message line. The cursor is shown
// only while Edit waits for a key. From the first Edit until the editor is released, the field
// is an overlay (console/overlay.h): a size change of the screen draws it again at its new
// place, also while the caller shows an error about the text.
#pragma once

#include <cstdint>

#include "cells/text_buffer.h"
#include "console/keys.h"
#include "console/overlay.h"
#include "console/screen.h"

namespace quorex {

class LineEditor {
 public:
  // The length limit that a maxLength of 0 stands for.
  static constexpr uint16_t MaxTextLength = 65521;

  // An empty editor for the field from screen column `left` to `right` on screen row `row`;
  // a right or row of 0 or less counts from the right or bottom edge (columns + right, rows +
  // row), resolved when Edit starts. A maxLength of 0 means MaxTextLength. Never allocates:
  // to have it made through the allocation path (and get no object when memory runs out),
  // use MakeOwned<LineEditor>.
  LineEditor(uint8_t left, int16_t right, int16_t row, uint16_t maxLength, bool upperCase);

  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Lets the user edit `text` until Enter or ESC. `start` is the first cursor position (1 =
  // before the first character); 0, or a position past the end, places it after the last
  // character. ESC empties the text and sets Escaped. Insert mode is on at the start. A typed
  // character that would make the text longer than maxLength, or that the text cannot make
  // room for, is dropped.
  void Edit(int start);

  // True when the last Edit ended with ESC.
  bool Escaped() const { return escaped; }

  uint8_t left;
  int16_t right;
  int16_t row;
  uint16_t maxLength;
  bool escaped = false;
  TextBuffer text;
  bool upperCase;
  // The field's rectangle in ColourEntry::EditField, set at the start of each Edit.
  ScreenArea area;

 private:
  // Where the field stands, the cursor, and which part of the text the field shows. It lives
  // beyond an Edit, so that the overlay can draw the field again after a size change.
  struct Field {
    int left = 1;     // the field's first screen column
    int right = 1;    // its last screen column
    int y = 1;        // its screen row
    int rows = 0;     // the screen size it was laid out for
    int columns = 0;
    int cursor = 1;      // the cursor's position in the text, 1 to length + 1
    int firstShown = 1;  // the index of the first text character shown
    // The screen columns the text is shown in: from `left` (left + 1 while the left mark
    // shows) to `right` (right - 1 while the right mark shows).
    int textLeft = 1;
    int textRight = 1;
    bool insert = true;

    // The index of the last text character the field shows.
    int LastShown() const { return firstShown + (textRight - textLeft); }
  };
  // What a key did to the edit.
  enum class Outcome { Editing, Entered, Escaped };

  // Resolves the field's right column and row for the current screen size, blanks the field
  // and puts the cursor's column back on the field.
  void LayOut();
  // Brings the window of the text back around the cursor, draws the field with its marks
  // and places the screen cursor on the editing position.
  void DrawField();
  // One step of bringing the window back: scrolls it to hold the cursor, then shows or hides
  // each mark (a mark takes the column of a text character).
  void ScrollToCursor();
  // Waits for a key with the cursor shown in the shape of the mode.
  KeyCode ReadKey() const;
  // What a key does.
  Outcome Apply(KeyCode key);
  // Inserts or overwrites a typed character at the cursor; dropped when the text would grow
  // past maxLength or cannot make room for it.
  void Type(char c);
  // To the start of the word at or before the cursor; past the word at the cursor and the
  // blanks after it.
  void WordLeft();
  void WordRight();
  // The overlay's redraw: LayOut, then DrawField.
  static void Redraw(void* self);

  Field field_;
  Overlay overlay_;
};

}  // namespace quorex
