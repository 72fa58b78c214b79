// Block Graph: a chart of the marked block drawn over the whole screen in code page 437
// glyphs. What is charted (ChartOfBlock) is read from the sheet; how it is laid out
// (LayoutChart) is a pure function of the data, the kind and the colours into a virtual
// screen of any size, so that it fits every terminal and follows a resize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/real.h"
#include "cells/cell_format.h"
#include "cells/cell_pos.h"

namespace quorex {

struct Application;
class SheetWindow;
class VirtualScreen;

enum class ChartKind : uint8_t { Bars, Lines };

// One series: its name (may be empty) and a value per category; a category without a number
// has none.
struct ChartSeries {
  std::string name;
  std::vector<Real> values;
  std::vector<bool> present;
};

struct ChartData {
  std::vector<std::string> labels;  // one per category (may be empty texts)
  std::vector<ChartSeries> series;
  CellFormat format;  // the value axis's: the first series' first number's format
  std::string title;  // the block's name, "A1..C5"

  // True when some series has a number.
  bool HasNumbers() const;
};

// The attributes a chart is drawn in: the screen, the axes and their texts, the title and
// key line, and the series in turn (each also told apart by its fill glyph: a full block,
// then the dark, medium and light shades).
struct ChartColours {
  uint8_t normal = 0x0F;
  uint8_t axis = 0x0F;
  uint8_t title = 0x0F;
  uint8_t series[4] = {0x0F, 0x0F, 0x0F, 0x0F};
};

// The series of the block's used part: its columns, or its rows when they are fewer. A first
// row (column) holding a label names the series; a first column (row) holding a label gives
// the categories' labels. Numbers are values and formula results shown as numbers (an error
// value and a label have no number).
ChartData ChartOfBlock(const SheetWindow& sheet, const Block& block);

// Draws the chart over the whole screen: the title on row 1, the legend (each series' glyph in
// its colour and its name) on row 2, the value axis at the left with its figures in the data's
// format, a zero line with negative values below it, bars (side by side per category) or lines
// whose ends have twice the rows' resolution through the half blocks, the categories' labels
// under the plot, and the keys on the bottom row. More categories than columns are shown one
// column each, the largest value of those that share it. A screen too small for a plot shows
// the title and the keys only.
void LayoutChart(const ChartData& data, ChartKind kind, const ChartColours& colours,
                 VirtualScreen& screen);

// The colours from the sheet's colour set.
ChartColours SheetChartColours();

// Block Graph: with a block marked, recalculates first when autoCalc is on, then shows the
// block's chart (bars) over the whole screen until ESC; L shows lines, B bars; a resize draws
// it again at the new size. Afterwards the screen is drawn again. "Nothing to chart" on the
// error line when the block holds no number. Nothing without a marked block.
void ShowBlockChart(Application& app);

}  // namespace quorex
