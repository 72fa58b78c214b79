// Scroll detection for a terminal backend: given how far each row of the new screen differs
// from each row of the screen the terminal shows, finds the band of rows whose contents moved
// up or down by a few rows, so the backend can scroll that band on the terminal instead of
// sending every moved cell again. Pure: it learns about the screens only through the row
// comparison it is given.
#pragma once

#include <optional>

namespace quorex {

// A band of rows top..bottom (from 1) that scrolls by `shift` rows: a positive shift moves the
// contents up (the new row y shows the old row y + shift, and the bottom `shift` rows of the
// band are scrolled in blank), a negative one moves them down (the new row y shows the old row
// y + shift, and the top -shift rows of the band are scrolled in blank).
struct ScrollBand {
  int top = 0;
  int bottom = 0;
  int shift = 0;
  friend bool operator==(const ScrollBand&, const ScrollBand&) = default;
};

// The number of cells (0..width) in which the new screen's row `newRow` differs from the
// shown screen's row `oldRow`: a reference to the caller's procedure (a lambda), which must
// outlive the call. It holds no storage of its own, so that a present asks for no memory.
class RowDifference {
 public:
  template <class F>
  RowDifference(const F& f)  // NOLINT: a reference to the caller's procedure
      : object_(&f),
        call_([](const void* o, int a, int b) { return (*static_cast<const F*>(o))(a, b); }) {}
  int operator()(int newRow, int oldRow) const { return call_(object_, newRow, oldRow); }

 private:
  const void* object_;
  int (*call_)(const void*, int, int);
};

// The band among rows 1..rows of `width` cells, shifted by 1..maxShift rows either way, that
// leaves the fewest cells to send: each row of the band that takes a moved row saves the cells
// it differed by before less those it differs by after, and each row scrolled in blank costs
// the cells that would otherwise have been right. Gives nothing unless the best band saves more
// than `width` cells, so a shift is taken only where most of the band matches. Rows past
// MaxScrollRows are not looked at (nothing is found). Asks for no memory.
// The most rows FindScroll looks at: the tallest screen.
inline constexpr int MaxScrollRows = 255;

std::optional<ScrollBand> FindScroll(int rows, int width, int maxShift,
                                     const RowDifference& difference);

}  // namespace quorex
