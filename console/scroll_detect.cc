// Scroll detection: for each shift the per-row savings of moving rows by it are summed over the
// best contiguous run of rows (the largest sum of a run), with the rows scrolled in blank paid
// for at the run's edge, and the best shift wins.
#include "console/scroll_detect.h"

#include <array>
#include <cstddef>

namespace quorex {

std::optional<ScrollBand> FindScroll(int rows, int width, int maxShift,
                                     const RowDifference& difference) {
  std::optional<ScrollBand> best;
  if (rows < 2 || width < 1 || rows > MaxScrollRows) return best;
  long bestSaving = width;
  // The cells each row differs by in place, and what a blank row costs in its place.
  std::array<int, MaxScrollRows + 1> inPlace{};
  for (int y = 1; y <= rows; ++y) inPlace[static_cast<std::size_t>(y)] = difference(y, y);
  const auto blankCost = [&](int y) { return width - inPlace[static_cast<std::size_t>(y)]; };
  for (int k = 1; k <= maxShift && k < rows; ++k) {
    for (const int shift : {k, -k}) {
      // The rows y that take the old row y + shift are first..last; the rows scrolled in blank
      // lie just past the run (below it going up, above it going down).
      const int first = shift > 0 ? 1 : 1 + k;
      const int last = shift > 0 ? rows - k : rows;
      int runStart = first;
      long run = 0;
      for (int y = first; y <= last; ++y) {
        if (run <= 0) {
          runStart = y;
          run = 0;
        }
        run += inPlace[static_cast<std::size_t>(y)] - difference(y, y + shift);
        long blank = 0;
        for (int i = 1; i <= k; ++i) blank += blankCost(shift > 0 ? y + i : runStart - i);
        if (run - blank > bestSaving) {
          bestSaving = run - blank;
          best =
              shift > 0 ? ScrollBand{runStart, y + k, shift} : ScrollBand{runStart - k, y, shift};
        }
      }
    }
  }
  return best;
}

}  // namespace quorex
