// Block Graph: the data of a block, the chart's layout, and the command.
#include "app/block_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/sheet_window.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/message_line.h"
#include "console/overlay.h"
#include "console/screen.h"
#include "console/virtual_screen.h"

namespace quorex {

namespace {

// Code page 437 glyphs.
constexpr uint8_t FullBlock = 219;
constexpr uint8_t LowerHalf = 220;
constexpr uint8_t UpperHalf = 223;
constexpr uint8_t VerticalLine = 179;
constexpr uint8_t AxisTick = 180;
constexpr uint8_t HorizontalLine = 196;
// The fill of each series in turn: a full block, then the dark, medium and light shades.
constexpr uint8_t SeriesFill[] = {FullBlock, 178, 177, 176};
constexpr int SeriesStyles = 4;

constexpr char ChartKeys[] = " ESC back to the sheet   B bars   L lines";

bool IsLabel(const Cell* cell) {
  return cell->Kind() == CellKind::Text || cell->Kind() == CellKind::Repeat;
}

std::string LabelOf(const Cell* cell) {
  if (cell->Kind() == CellKind::Text) {
    return std::string(static_cast<const TextCell*>(cell)->Text().View().substr(1));
  }
  if (cell->Kind() == CellKind::Repeat) {
    return std::string(1, static_cast<const RepeatCell*>(cell)->Fill());
  }
  return std::string();
}

bool HasNumber(const Cell* cell) {
  const CellKind kind = cell->Kind();
  return (kind == CellKind::Value || kind == CellKind::Formula) && !cell->HasError();
}

std::string CellName(CellPos pos) { return ColumnLetters(pos.col) + RowText(pos.row); }

// Writes text from (x, y) in one attribute, cut at the screen's right edge.
void Put(VirtualScreen& screen, int x, int y, std::string_view text, uint8_t attribute) {
  for (char c : text) {
    if (x > screen.columns()) return;
    if (screen.Contains(x, y)) screen.SetCell(x, y, ScreenCell{static_cast<uint8_t>(c), attribute});
    ++x;
  }
}

// Round figures for the value axis: a step of 1, 2 or 5 times a power of ten that gives at most
// `ticks` steps over lo .. hi, and the range widened to whole steps.
struct Axis {
  Real lo, hi, step;
};
Axis NiceAxis(Real lo, Real hi, int ticks) {
  if (!(hi > lo)) hi = lo + 1;
  const Real raw = (hi - lo) / std::max(1, ticks);
  const Real magnitude = std::pow(10.0L, std::floor(std::log10(raw)));
  Real step = magnitude;
  for (const Real m : {1.0L, 2.0L, 5.0L, 10.0L}) {
    step = m * magnitude;
    if (step >= raw) break;
  }
  return Axis{std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

}  // namespace

bool ChartData::HasNumbers() const {
  for (const ChartSeries& s : series) {
    if (std::find(s.present.begin(), s.present.end(), true) != s.present.end()) return true;
  }
  return false;
}

ChartData ChartOfBlock(const SheetWindow& sheet, const Block& block) {
  ChartData data;
  data.title = CellName(block.topLeft) + ".." + CellName(block.bottomRight);
  const int left = block.topLeft.col;
  const int top = block.topLeft.row;
  const int right = std::min<int>(block.bottomRight.col, sheet.lastUsed.col);
  const int bottom = std::min<int>(block.bottomRight.row, sheet.lastUsed.row);
  if (right < left || bottom < top) return data;
  // The series run along the block's fewer lines: columns, or rows.
  const bool columns = right - left <= bottom - top;
  const int seriesCount = columns ? right - left + 1 : bottom - top + 1;
  const int categoryCount = columns ? bottom - top + 1 : right - left + 1;
  const auto at = [&](int s, int c) {
    const CellPos pos =
        columns ? CellPos{static_cast<uint16_t>(left + s), static_cast<uint16_t>(top + c)}
                : CellPos{static_cast<uint16_t>(left + c), static_cast<uint16_t>(top + s)};
    return sheet.cells().CellAt(pos);
  };
  const auto lineName = [&](bool series, int i) {
    // A series is a column (its letters) or a row (its number); a category the other way.
    return series == columns ? ColumnLetters(static_cast<uint16_t>(left + i))
                             : RowText(static_cast<uint16_t>(top + i));
  };
  bool names = false;  // the first category line names the series
  for (int s = 0; s < seriesCount && !names; ++s) names = IsLabel(at(s, 0));
  bool labels = false;  // the first series line labels the categories
  for (int c = names ? 1 : 0; c < categoryCount && !labels; ++c) labels = IsLabel(at(0, c));
  const int firstSeries = labels ? 1 : 0;
  const int firstCategory = names ? 1 : 0;
  for (int c = firstCategory; c < categoryCount; ++c) {
    data.labels.push_back(labels ? LabelOf(at(0, c)) : lineName(false, c));
  }
  bool formatted = false;
  for (int s = firstSeries; s < seriesCount; ++s) {
    ChartSeries& series = data.series.emplace_back();
    series.name = names ? LabelOf(at(s, 0)) : lineName(true, s);
    for (int c = firstCategory; c < categoryCount; ++c) {
      const Cell* cell = at(s, c);
      const bool number = HasNumber(cell);
      series.values.push_back(number ? cell->Value() : 0);
      series.present.push_back(number);
      if (number && !formatted) {
        data.format = cell->Format(sheet.formats(), false);
        formatted = true;
      }
    }
  }
  return data;
}

void LayoutChart(const ChartData& data, ChartKind kind, const ChartColours& colours,
                 VirtualScreen& screen) {
  const int rows = screen.rows();
  const int width = screen.columns();
  screen.Fill(1, 1, width, rows, colours.normal);
  Put(screen, 1, 1, " Chart of " + data.title + (kind == ChartKind::Bars ? " (bars)" : " (lines)"),
      colours.title);
  Put(screen, 1, rows, ChartKeys, colours.title);
  // The legend.
  int x = 2;
  for (std::size_t k = 0; k < data.series.size(); ++k) {
    const uint8_t colour = colours.series[k % SeriesStyles];
    Put(screen, x, 2, std::string(2, static_cast<char>(SeriesFill[k % SeriesStyles])), colour);
    Put(screen, x + 3, 2, data.series[k].name, colours.normal);
    x += 3 + static_cast<int>(data.series[k].name.size()) + 3;
  }
  const int top = 4;
  const int bottom = rows - 2;
  if (bottom - top < 1 || width < 20 || data.labels.empty() || data.series.empty()) return;
  const int plotRows = bottom - top + 1;
  const int halves = plotRows * 2;

  // The value range, always holding zero.
  Real lo = 0, hi = 0;
  for (const ChartSeries& s : data.series) {
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      if (!s.present[i]) continue;
      lo = std::min(lo, s.values[i]);
      hi = std::max(hi, s.values[i]);
    }
  }
  const Axis axis = NiceAxis(lo, hi, std::clamp(plotRows / 3, 1, 8));
  // The half rows from the plot's bottom edge up to a value, and the cell row of a half row.
  const auto halfOf = [&](Real v) {
    const Real h = (v - axis.lo) / (axis.hi - axis.lo) * halves;
    return std::clamp(static_cast<int>(std::lround(static_cast<double>(h))), 0, halves);
  };
  const auto rowOfHalf = [&](int h) { return bottom - std::min(h / 2, plotRows - 1); };

  // The value axis and its figures.
  int figureWidth = 0;
  const int steps =
      static_cast<int>(std::lround(static_cast<double>((axis.hi - axis.lo) / axis.step)));
  for (int i = 0; i <= steps; ++i) {
    figureWidth = std::max<int>(
        figureWidth, static_cast<int>(ValueText(axis.lo + i * axis.step, data.format).size()));
  }
  figureWidth = std::min(figureWidth, width / 3);
  const int axisX = figureWidth + 2;
  for (int y = top; y <= bottom; ++y)
    screen.SetCell(axisX, y, ScreenCell{VerticalLine, colours.axis});
  for (int i = 0; i <= steps; ++i) {
    const Real value = axis.lo + i * axis.step;
    const int y = rowOfHalf(halfOf(value));
    Put(screen, 1, y, RightText(ValueText(value, data.format), figureWidth), colours.axis);
    screen.SetCell(axisX, y, ScreenCell{AxisTick, colours.axis});
  }
  const int plotLeft = axisX + 2;
  const int plotWidth = width - plotLeft + 1;
  const int zero = halfOf(0);
  for (int x2 = plotLeft; x2 <= width; ++x2) {
    screen.SetCell(x2, rowOfHalf(zero), ScreenCell{HorizontalLine, colours.axis});
  }

  // The categories in groups of columns: one category a group while each fits its bars and a
  // gap, else as many groups as there are columns for them, each the largest of its share.
  const int n = static_cast<int>(data.labels.size());
  const int s = static_cast<int>(data.series.size());
  const int perBars = kind == ChartKind::Bars ? s : 1;
  const bool spaced = n * (perBars + 1) <= plotWidth;
  const int groups = spaced ? n : std::clamp(plotWidth / perBars, 1, n);
  const int groupWidth = spaced ? plotWidth / n : perBars;
  const int barWidth =
      kind == ChartKind::Bars ? std::max(1, (groupWidth - (spaced ? 1 : 0)) / s) : 1;
  // The value of series k in group j, and whether it has one.
  const auto groupValue = [&](int k, int j, Real& value) {
    const ChartSeries& series = data.series[k];
    const int from = static_cast<int>(static_cast<long long>(j) * n / groups);
    const int to = std::max(from + 1, static_cast<int>(static_cast<long long>(j + 1) * n / groups));
    bool found = false;
    for (int c = from; c < to && c < static_cast<int>(series.values.size()); ++c) {
      if (!series.present[c]) continue;
      if (!found || std::fabs(static_cast<double>(series.values[c])) >
                        std::fabs(static_cast<double>(value))) {
        value = series.values[c];
      }
      found = true;
    }
    return found;
  };
  // One half row of a column in a series' colour (a cell shows both its halves as one glyph).
  const auto paintHalf = [&](int x2, int h, int k) {
    if (x2 > width || h < 0 || h >= halves) return;
    const int y = rowOfHalf(h);
    const ScreenCell cell = screen.Cell(x2, y);
    const bool lower = h % 2 == 0;
    const uint8_t other = lower ? UpperHalf : LowerHalf;
    const uint8_t colour = colours.series[k % SeriesStyles];
    const uint8_t glyph =
        cell.attribute == colour && (cell.character == other || cell.character == FullBlock)
            ? SeriesFill[k % SeriesStyles]
            : (lower ? LowerHalf : UpperHalf);
    screen.SetCell(x2, y, ScreenCell{glyph, colour});
  };

  if (kind == ChartKind::Bars) {
    for (int j = 0; j < groups; ++j) {
      for (int k = 0; k < s; ++k) {
        Real value = 0;
        if (!groupValue(k, j, value)) continue;
        const int h = halfOf(value);
        const int x0 = plotLeft + j * groupWidth + k * barWidth;
        for (int x2 = x0; x2 < x0 + barWidth; ++x2) {
          // Both halves of a cell filled show the series' fill, one half a half block.
          for (int half = std::min(h, zero); half < std::max(h, zero); ++half) {
            const int y = rowOfHalf(half);
            const bool full = (half % 2 == 0 && half + 1 < std::max(h, zero)) ||
                              (half % 2 == 1 && half - 1 >= std::min(h, zero));
            const uint8_t glyph =
                full ? SeriesFill[k % SeriesStyles] : (half % 2 == 0 ? LowerHalf : UpperHalf);
            if (x2 <= width)
              screen.SetCell(x2, y, ScreenCell{glyph, colours.series[k % SeriesStyles]});
          }
        }
      }
    }
  } else {
    for (int k = 0; k < s; ++k) {
      int previous = -1;
      for (int x2 = plotLeft; x2 <= width; ++x2) {
        // The column's place among the groups, between two group centres.
        const double place = (x2 - plotLeft + 0.5) * groups / plotWidth - 0.5;
        const int j0 = std::clamp(static_cast<int>(std::floor(place)), 0, groups - 1);
        const int j1 = std::min(j0 + 1, groups - 1);
        Real v0 = 0, v1 = 0;
        const bool has0 = groupValue(k, j0, v0);
        const bool has1 = groupValue(k, j1, v1);
        if (!has0 && !has1) {
          previous = -1;
          continue;
        }
        const double t = std::clamp(place - j0, 0.0, 1.0);
        const Real v = !has1 ? v0 : !has0 ? v1 : v0 + (v1 - v0) * static_cast<Real>(t);
        const int h = std::min(halfOf(v), halves - 1);
        // A steep stretch is joined up the column, so that the line has no gaps.
        const int from = previous < 0 ? h : std::min(h, previous < h ? previous + 1 : previous - 1);
        const int to = previous < 0 ? h : std::max(h, previous < h ? previous + 1 : previous - 1);
        for (int half = from; half <= to; ++half) paintHalf(x2, half, k);
        previous = h;
      }
    }
  }

  // The categories' labels under the plot, as many as there is room for.
  int nextFree = plotLeft;
  for (int j = 0; j < groups; ++j) {
    const int x0 = plotLeft + j * groupWidth;
    if (x0 < nextFree || x0 > width) continue;
    const int first = static_cast<int>(static_cast<long long>(j) * n / groups);
    const int room = spaced ? std::max(1, groupWidth - 1) : 8;
    const std::string label = CutText(data.labels[first], std::min(room, width - x0 + 1));
    if (label.empty()) continue;
    Put(screen, x0, bottom + 1, label, colours.axis);
    nextFree = x0 + static_cast<int>(label.size()) + 1;
  }
}

ChartColours SheetChartColours() {
  ChartColours colours;
  colours.normal = Colour(ColourEntry::Normal);
  colours.axis = Colour(ColourEntry::Text);
  colours.title = Colour(ColourEntry::Title);
  // The sheet's own colours of numbers, formula texts, the status row's cell name and the
  // changed mark, without blinking.
  const ColourEntry entries[SeriesStyles] = {ColourEntry::Number, ColourEntry::FormulaText,
                                             ColourEntry::CellName, ColourEntry::ErrorValue};
  for (int k = 0; k < SeriesStyles; ++k) colours.series[k] = Colour(entries[k]) & 0x7F;
  return colours;
}

void ShowBlockChart(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr || !sheet->blockMarked) return;
  if (sheet->autoCalc) sheet->Recalc(false, ShowError);
  // The chart's series, labels and layout are strings and vectors: without memory for them
  // the chart ends (or is not shown), reported once, and the sheet is drawn again.
  ChartData data;
  try {
    data = ChartOfBlock(*sheet, sheet->block);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
    return;
  }
  if (!data.HasNumbers()) {
    ShowError("Nothing to chart");
    return;
  }
  ChartKind kind = ChartKind::Bars;
  const auto draw = [&] { LayoutChart(data, kind, SheetChartColours(), ScreenBuffer()); };
  try {
    draw();
    // Drawn again at the new size after a resize (the windows are laid out under it).
    const ScopedOverlay shown(draw);
    for (;;) {
      const KeyCode key = GetKeyUpper();
      if (key == Key::Esc) break;
      if (key == 'B' || key == 'L') {
        kind = key == 'B' ? ChartKind::Bars : ChartKind::Lines;
        draw();
      }
    }
  } catch (const std::bad_alloc&) {
    app.RedrawScreen();
    ReportAllocFailure(1);
    return;
  }
  app.RedrawScreen();
}

}  // namespace quorex
