#include "console/curses_painter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "base/fixed_text.h"
#include "console/scroll_detect.h"

namespace quorex {

namespace {

// The line shown instead of the bottom row when the terminal is smaller than the screen.
constexpr std::string_view SmallNotice = "Tessarine Calc needs a terminal of at least 80 x 25";

// How far a present looks for moved rows.
constexpr int MaxScrollShift = 3;

// DECSCUSR shapes: steady block, steady underline, the terminal's default.
constexpr int BlockShape = 2;
constexpr int UnderlineShape = 4;
constexpr int DefaultShape = 0;

// PC colour order (1 blue, 2 green, 4 red, 8 bright) to the terminal's (1 red, 4 blue).
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); }

}  // namespace

CursesPainter::CursesPainter(const Terminfo& terminfo, ColourMode mode, bool utf8)
    : terminfo_(terminfo), mode_(mode), utf8_(utf8), colourCount_(terminfo.colourCount()) {
  const std::string& setaf = terminfo_[Capability::SetForeground];
  const std::string& setab = terminfo_[Capability::SetBackground];
  for (int c = 0; c < 16 && colourCount_ >= 8; ++c) {
    if (c < colourCount_) foreground_[c] = WithParameters(setaf, c);
    if (c < 8) background_[c] = WithParameters(setab, c);
  }
  const std::string& shape = terminfo_[Capability::CursorShape];
  if (!shape.empty()) {
    block_ = WithParameters(shape, BlockShape);
    underline_ = WithParameters(shape, UnderlineShape);
    shapeReset_ = terminfo_[Capability::ResetCursorShape];
    if (shapeReset_.empty()) shapeReset_ = WithParameters(shape, DefaultShape);
  }
  // The description library fills parameters into storage it takes from the system, which may
  // be gone when the painter is needed most: the forward moves are made now, and the library's
  // storage is grown now to the largest addressing and scroll region it will be asked for.
  const std::string& moveRight = terminfo_[Capability::MoveRight];
  for (int n = 1; n <= MaxScreenSize && !moveRight.empty(); ++n) {
    moveRight_[static_cast<std::size_t>(n)] = WithParameters(moveRight, n);
  }
  ParametersView(terminfo_[Capability::MoveTo], MaxScreenSize, MaxScreenSize);
  ParametersView(terminfo_[Capability::ScrollRegion], MaxScreenSize, MaxScreenSize);
  ParametersView(terminfo_[Capability::ScrollUpBy], MaxScreenSize);
  ParametersView(terminfo_[Capability::ScrollDownBy], MaxScreenSize);
  out_.reserve(OutputCapacity);
}

void CursesPainter::Put(std::string_view bytes) {
  if (out_.size() + bytes.size() > out_.capacity() && flush_) flush_();
  out_.append(bytes);  // within the capacity made at the start, unless one piece is larger
}

void CursesPainter::PutUtf8(char32_t c) {
  char bytes[3];
  std::size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    n = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    n = 2;
  } else {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    n = 3;
  }
  Put(std::string_view(bytes, n));
}

CursesPainter::Pen CursesPainter::PenOf(uint8_t attribute) const {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  Pen want;
  want.valid = true;
  want.blink = (attribute & 0x80) != 0;
  if (mode_ != ColourMode::Colour) {
    want.bold = (fg & 8) != 0;
    want.reverse = bg != 0;
    return want;
  }
  if (colourCount_ >= 16) {
    want.foreground = AnsiColour(fg);
  } else {
    want.foreground = AnsiColour(fg & 7);
    want.bold = (fg & 8) != 0;  // bright foregrounds as bold on 8-colour terminals
  }
  want.background = AnsiColour(bg);
  return want;
}

void CursesPainter::ResetPen() {
  Put(terminfo_[Capability::Plain]);
  pen_ = Pen{};
  pen_.valid = true;
}

void CursesPainter::SetPen(const Pen& want) {
  if (pen_ == want) return;
  if (!pen_.valid || (pen_.bold && !want.bold) || (pen_.blink && !want.blink) ||
      (pen_.reverse && !want.reverse)) {
    ResetPen();
  }
  if (want.bold && !pen_.bold) Put(terminfo_[Capability::Bold]);
  if (want.blink && !pen_.blink) Put(terminfo_[Capability::Blink]);
  if (want.reverse && !pen_.reverse) Put(terminfo_[Capability::Reverse]);
  if (want.foreground >= 0 && want.foreground != pen_.foreground) {
    Put(foreground_[want.foreground]);
  }
  if (want.background >= 0 && want.background != pen_.background) {
    Put(background_[want.background]);
  }
  pen_ = want;
}

void CursesPainter::MoveTo(int x, int y) {
  if (cursorX_ == x && cursorY_ == y) return;
  const int right = x - cursorX_;
  if (cursorY_ == y && cursorX_ > 0 && right > 0 && right <= MaxScreenSize &&
      !moveRight_[static_cast<std::size_t>(right)].empty()) {
    Put(moveRight_[static_cast<std::size_t>(right)]);
  } else {
    const std::string_view move = ParametersView(terminfo_[Capability::MoveTo], y - 1, x - 1);
    if (!move.empty()) {
      Put(move);
    } else {
      // The library could not fill the parameters in: the ANSI form every terminal of this
      // backend understands, made here without asking for memory.
      FixedText text("\x1b[");
      text.AppendNumber(y).Append(";").AppendNumber(x).Append("H");
      Put(text);
    }
  }
  cursorX_ = x;
  cursorY_ = y;
}

bool CursesPainter::WrapsAtOnce() const {
  return terminfo_.flag(TerminfoFlag::AutoMargin) && !terminfo_.flag(TerminfoFlag::LateWrap);
}

void CursesPainter::PutCell(int x, int y, ScreenCell cell) {
  // A terminal that wraps at once would scroll when its last cell is written: leave it.
  if (WrapsAtOnce() && x == size_.columns && y == size_.rows) return;
  MoveTo(x, y);
  SetPen(PenOf(cell.attribute));
  if (utf8_) {
    PutUtf8(Cp437Glyph(cell.character));
  } else {
    const char ascii = Cp437Ascii(cell.character);
    Put(std::string_view(&ascii, 1));
  }
  // After the last column the cursor may wait to wrap: its place is not known.
  cursorX_ = x < size_.columns ? x + 1 : 0;
  if (cursorX_ == 0) cursorY_ = 0;
}

void CursesPainter::ShowCursor(const VirtualScreen& screen, int shownRows, int shownColumns) {
  const uint16_t shape = screen.cursorShape();
  const int x = std::min(screen.cursorX(), shownColumns);
  const int y = screen.cursorY();
  CursorStyle style;
  if ((shape & HiddenCursor) != 0 || x < 1 || y < 1 || y > shownRows) {
    style = CursorStyle::Hidden;
  } else {
    const int height = (shape & 0x1F) - ((shape >> 8) & 0x1F) + 1;
    style = height >= 3 ? CursorStyle::Block : CursorStyle::Underline;
    MoveTo(x, y);
  }
  if (style == cursor_) return;
  if (style == CursorStyle::Hidden) {
    Put(terminfo_[Capability::HideCursor]);
  } else if (!block_.empty()) {
    if (cursor_ == CursorStyle::Hidden || cursor_ == CursorStyle::Unknown) {
      Put(terminfo_[Capability::ShowCursor]);
    }
    Put(style == CursorStyle::Block ? block_ : underline_);
    shapeChanged_ = true;
  } else if (style == CursorStyle::Block && !terminfo_[Capability::ShowCursorStrong].empty()) {
    // Without DECSCUSR the "very visible" cursor is the nearest to a block.
    Put(terminfo_[Capability::ShowCursorStrong]);
  } else {
    Put(terminfo_[Capability::ShowCursor]);
  }
  cursor_ = style;
}

bool CursesPainter::CanScroll(int lines) const {
  if (terminfo_[Capability::ScrollRegion].empty()) return false;
  return lines > 0 ? !terminfo_[Capability::ScrollUp].empty() ||
                         !terminfo_[Capability::ScrollUpBy].empty()
                   : !terminfo_[Capability::ScrollDown].empty() ||
                         !terminfo_[Capability::ScrollDownBy].empty();
}

// Before the diff of a present that is not a full redraw, on a screen as wide as the terminal:
// finds a band of rows whose contents moved a few rows up or down since the last present,
// scrolls that band on the terminal within a scroll region and moves the rows of `shown` to
// match, so the diff sends only what the move did not bring. The rows scrolled in are marked
// in `repaint` (their cells are blank in the terminal's default colours, since the pen is
// reset before scrolling) so the diff sends them whole.
void CursesPainter::ScrollShown(const VirtualScreen& screen, int rows, std::span<char> repaint) {
  const int columns = screen.columns();
  const ScreenCell* now = screen.cells().data();
  const ScreenCell* was = shown_.cells().data();
  const auto rowOf = [columns](const ScreenCell* cells, int y) {
    return cells + static_cast<std::ptrdiff_t>(y - 1) * columns;
  };
  // A scroll pays for itself only when several rows changed.
  int changedRows = 0;
  for (int y = 1; y <= rows; ++y) {
    if (!std::equal(rowOf(now, y), rowOf(now, y) + columns, rowOf(was, y))) ++changedRows;
  }
  if (changedRows < 3) return;
  const std::optional<ScrollBand> band =
      FindScroll(rows, columns, MaxScrollShift, [&](int newRow, int oldRow) {
        const ScreenCell* a = rowOf(now, newRow);
        const ScreenCell* b = rowOf(was, oldRow);
        int differing = 0;
        for (int x = 0; x < columns; ++x) differing += a[x] != b[x] ? 1 : 0;
        return differing;
      });
  if (!band || !CanScroll(band->shift)) return;
  // A terminal that wraps at once never has its last cell written, so a band reaching it
  // would leave a cell there that the diff cannot put right.
  if (WrapsAtOnce() && band->bottom == size_.rows) return;
  const std::string& region = terminfo_[Capability::ScrollRegion];
  const int lines = std::abs(band->shift);
  // The blank rows scrolled in take the current background: make it the default one.
  ResetPen();
  Put(ParametersView(region, band->top - 1, band->bottom - 1));
  // Setting the region may move the cursor.
  cursorX_ = cursorY_ = 0;
  const bool up = band->shift > 0;
  MoveTo(1, up ? band->bottom : band->top);
  const std::string& by = terminfo_[up ? Capability::ScrollUpBy : Capability::ScrollDownBy];
  if (lines > 1 && !by.empty()) {
    Put(ParametersView(by, lines));
  } else {
    const std::string& one = terminfo_[up ? Capability::ScrollUp : Capability::ScrollDown];
    for (int i = 0; i < lines; ++i) Put(one);
  }
  Put(ParametersView(region, 0, size_.rows - 1));
  cursorX_ = cursorY_ = 0;
  // The model follows: moved rows keep their cells, the rows scrolled in are repainted.
  if (up) {
    for (int y = band->top; y <= band->bottom - lines; ++y) {
      shown_.CopyRow(y + lines, 1, columns, y, 1);
    }
    for (int y = band->bottom - lines + 1; y <= band->bottom; ++y) repaint[y] = 1;
  } else {
    for (int y = band->bottom; y >= band->top + lines; --y) {
      shown_.CopyRow(y - lines, 1, columns, y, 1);
    }
    for (int y = band->top; y < band->top + lines; ++y) repaint[y] = 1;
  }
}

void CursesPainter::Paint(const VirtualScreen& screen, TerminalSize size) {
  size_ = size;
  const int termRows = size.rows;
  const int termColumns = size.columns;
  const bool small = termRows < screen.rows() || termColumns < screen.columns();
  const int rows = std::min(screen.rows(), small ? termRows - 1 : termRows);
  const int columns = std::min(screen.columns(), termColumns);
  if (small != wasSmall_ || screen.rows() != shown_.rows() ||
      screen.columns() != shown_.columns()) {
    fullRedraw_ = true;
  }
  const bool full = fullRedraw_;
  if (full) {
    Put(terminfo_[Capability::Plain]);
    Put(terminfo_[Capability::ClearScreen]);
    pen_ = Pen{};
    cursorX_ = cursorY_ = 0;
  }
  std::array<char, MaxScreenSize + 1> repaint{};
  if (!full && !small && columns == termColumns) ScrollShown(screen, rows, repaint);
  for (int y = 1; y <= rows; ++y) {
    const bool wholeRow = full || repaint[static_cast<std::size_t>(y)] != 0;
    for (int x = 1; x <= columns; ++x) {
      const ScreenCell cell = screen.Cell(x, y);
      if (wholeRow || cell != shown_.Cell(x, y)) PutCell(x, y, cell);
    }
  }
  if (small && full && termRows >= 1) {
    MoveTo(1, termRows);
    SetPen(Pen{true, -1, -1, false, false, true});
    Put(SmallNotice.substr(0, static_cast<std::size_t>(std::max(termColumns - 1, 0))));
    cursorX_ = cursorY_ = 0;
  }
  shown_ = screen;
  wasSmall_ = small;
  fullRedraw_ = false;
  ShowCursor(screen, rows, columns);
}

std::string CursesPainter::RestoreText(bool alwaysResetShape) const {
  std::string text = terminfo_[Capability::Plain] + terminfo_[Capability::ShowCursor];
  // A present cut short by a signal may have left a scroll region set: the parameterless
  // form of the VT100 sequence gives the whole screen back, whatever its size is by then.
  if (terminfo_[Capability::ScrollRegion].rfind("\033[", 0) == 0) text += "\033[r";
  if (shapeChanged_ || alwaysResetShape) text += shapeReset_;
  // Without a separate screen to leave, the program's screen is cleared instead.
  const std::string& leave = terminfo_[Capability::LeaveScreen];
  text += leave.empty() ? terminfo_[Capability::ClearScreen] : leave;
  return text;
}

}  // namespace quorex
