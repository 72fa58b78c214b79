// The curses backend's painter: turns the virtual screen into the bytes that bring the
// terminal up to date. It compares the screen with the one it last painted (shown) and sends,
// for each changed cell, the cursor motion, the attribute change and the character, so the
// bytes sent are in proportion to the change; a band of rows that moved a few rows is
// scrolled within a scroll region instead of being sent again.
//
// The bytes are built in storage made once, at the start (OutputCapacity); when a paint needs
// more, the owner's flush procedure sends what is there first, so that painting never asks
// for memory: the error line that tells of a lack of memory must be painted without any.
//
// Invariants: `shown` holds what the terminal displays for the visible part of the screen
// unless a full redraw is due; `pen` is the terminal's current attribute state when valid,
// and (cursorX, cursorY) its cursor position when known (0 when not).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/curses_terminfo.h"
#include "console/terminal.h"
#include "console/virtual_screen.h"

namespace quorex {

class CursesPainter {
 public:
  // Paints with the sequences of `terminfo`, in `mode`; characters as their CP437 glyphs in
  // UTF-8 when `utf8`, as ASCII stand-ins otherwise.
  CursesPainter(const Terminfo& terminfo, ColourMode mode, bool utf8);

  // Appends to output() what brings a terminal of `size` from what it shows to `screen`,
  // then the cursor position and shape. A terminal smaller than the screen shows the
  // top-left part and a notice on its bottom row.
  void Paint(const VirtualScreen& screen, TerminalSize size);

  // The next Paint clears the terminal and sends every cell (after a size change).
  void RedrawAll() { fullRedraw_ = true; }

  // The bytes that put the terminal back: attributes off, cursor shown, the scroll region
  // whole, the cursor shape reset (when it was changed, or always when `always` is set) and
  // the normal screen back.
  std::string RestoreText(bool alwaysResetShape) const;

  // The bytes built so far; the owner sends them and clears the string (which keeps its
  // storage).
  std::string& output() { return out_; }

  // Appends bytes to output(), flushing first when they do not fit.
  void Append(std::string_view bytes) { Put(bytes); }

  // The procedure that sends output() and clears it, called when the storage is full.
  void SetFlush(std::function<void()> flush) { flush_ = std::move(flush); }

  // The bytes output() holds before it is flushed.
  static constexpr std::size_t OutputCapacity = 64 * 1024;

 private:
  enum class CursorStyle { Unknown, Hidden, Underline, Block };

  // The terminal's attribute state: colours in the terminal's order (-1 for its default).
  struct Pen {
    bool valid = false;
    int foreground = -1, background = -1;
    bool bold = false, blink = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  void Put(std::string_view bytes);
  void PutUtf8(char32_t c);
  Pen PenOf(uint8_t attribute) const;
  void SetPen(const Pen& want);
  void ResetPen();
  void MoveTo(int x, int y);
  void PutCell(int x, int y, ScreenCell cell);
  void ShowCursor(const VirtualScreen& screen, int shownRows, int shownColumns);
  bool CanScroll(int lines) const;
  void ScrollShown(const VirtualScreen& screen, int rows, std::span<char> repaint);
  // True when writing the terminal's last cell would scroll it.
  bool WrapsAtOnce() const;

  Terminfo terminfo_;
  ColourMode mode_;
  bool utf8_;
  int colourCount_;
  std::string foreground_[16], background_[8];  // setaf, setab in the terminal's order
  std::string block_, underline_, shapeReset_;  // DECSCUSR forms from Ss and Se
  std::string moveRight_[MaxScreenSize + 1];    // cuf for 1..MaxScreenSize columns

  TerminalSize size_;
  // Made at the largest size, so that taking a painted screen's cells never needs storage.
  VirtualScreen shown_{MaxScreenSize, MaxScreenSize};
  bool fullRedraw_ = true;
  bool wasSmall_ = false;
  Pen pen_;
  int cursorX_ = 0, cursorY_ = 0;
  CursorStyle cursor_ = CursorStyle::Unknown;
  bool shapeChanged_ = false;
  std::string out_;
  std::function<void()> flush_;
};

}  // namespace quorex
