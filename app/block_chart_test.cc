#include "app/block_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_one_sheet.h"
#include "base/cp437_text.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/virtual_screen.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

std::filesystem::path TestData(const std::string& name) {
  const char* root = std::getenv("QUOREX_SOURCE_DIR");
  const std::filesystem::path dir = root != nullptr ? std::filesystem::path(root) / "app"
                                                    : std::filesystem::path(__FILE__).parent_path();
  return dir / "testdata" / name;
}

// The screen as UTF-8 text, one line per row, and the series colour of each cell that holds a
// chart glyph as a digit (1 to 4) in a second picture.
std::string Picture(const VirtualScreen& screen, const ChartColours& colours) {
  std::string text, paint;
  for (int y = 1; y <= screen.rows(); ++y) {
    std::string row;
    for (int x = 1; x <= screen.columns(); ++x) {
      const ScreenCell cell = screen.Cell(x, y);
      row += static_cast<char>(cell.character);
      char mark = '.';
      for (int k = 0; k < 4; ++k) {
        if (cell.character >= 176 && cell.attribute == colours.series[k]) mark = static_cast<char>('1' + k);
      }
      paint += mark;
    }
    AppendUtf8OfCp437(text, row);
    text += '\n';
    paint += '\n';
  }
  return text + "--\n" + paint;
}

// Compares with the fixture (QUOREX_WRITE_FIXTURES=1 writes it instead).
void ExpectFixture(const std::string& picture, const std::string& name) {
  const std::filesystem::path path = TestData(name);
  if (std::getenv("QUOREX_WRITE_FIXTURES") != nullptr) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << picture;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(picture, expected.str()) << name;
}

// Distinct colours for the series, so that the picture tells them apart.
ChartColours TestColours() {
  ChartColours colours;
  colours.normal = 0x07;
  colours.axis = 0x0F;
  colours.title = 0x0A;
  colours.series[0] = 0x0B;
  colours.series[1] = 0x0D;
  colours.series[2] = 0x0C;
  colours.series[3] = 0x0E;
  return colours;
}

class BlockChartTest : public OneSheetTest {
 protected:
  // A small table: months down column A, two series with a negative value.
  void SetUp() override {
    const char* cells[][3] = {{"'Month", "'North", "'South"}, {"'Jan", "120", "80"},
                              {"'Feb", "95.5", "-30"},        {"'Mar", "160", "45"},
                              {"'Apr", "+B2+B3", "10"}};
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) Put(std::string(1, 'A' + c) + std::to_string(r + 1), cells[r][c]);
    }
  }
  ChartData Data(const char* from, const char* to) {
    Block block{app.sheet().cells().CellAt({1, 1})->pos, {1, 1}};
    const auto at = [](const char* name) {
      return CellPos{static_cast<uint16_t>(name[0] - 'A' + 1), static_cast<uint16_t>(name[1] - '0')};
    };
    block = Block{at(from), at(to)};
    return ChartOfBlock(app.sheet(), block);
  }
};

TEST_F(BlockChartTest, TheBlocksLinesBecomeSeriesAndLabels) {
  app.Keys({Key::F9});
  const ChartData data = Data("A1", "C5");
  ASSERT_EQ(data.series.size(), 2u);  // the columns are fewer than the rows
  EXPECT_EQ(data.series[0].name, "North");
  EXPECT_EQ(data.series[1].name, "South");
  EXPECT_EQ(data.labels, (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr"}));
  EXPECT_EQ(data.series[0].values[3], 215.5);  // a formula's result
  EXPECT_EQ(data.title, "A1..C5");
  // Rows as series when they are fewer; without labels the lines' own names.
  const ChartData rows = Data("B2", "C3");
  ASSERT_EQ(rows.series.size(), 2u);
  EXPECT_EQ(rows.series[0].name, "B");
  EXPECT_EQ(rows.labels, (std::vector<std::string>{"2", "3"}));
  EXPECT_FALSE(Data("A1", "A5").HasNumbers());
}

TEST_F(BlockChartTest, TheChartMatchesItsPictureAtTwoSizes) {
  app.Keys({Key::F9});
  const ChartData data = Data("A1", "C5");
  const ChartColours colours = TestColours();
  struct Size {
    int rows, columns;
    ChartKind kind;
    const char* fixture;
  };
  for (const Size size : {Size{25, 80, ChartKind::Bars, "chart_bars_80x25.txt"},
                          Size{15, 48, ChartKind::Bars, "chart_bars_48x15.txt"},
                          Size{25, 80, ChartKind::Lines, "chart_lines_80x25.txt"}}) {
    VirtualScreen screen(size.rows, size.columns);
    LayoutChart(data, size.kind, colours, screen);
    ExpectFixture(Picture(screen, colours), size.fixture);
  }
}

TEST_F(BlockChartTest, TheCommandDrawsFollowsAResizeAndReturnsOnEsc) {
  // Each time the keys run out while the chart waits, the screen is noted and the next keys
  // come: a resize with L, then ESC.
  std::vector<std::string> seen;
  int stage = 0;
  app.terminal().SetRefill([&] {
    seen.push_back(app.RowText(1).substr(0, 25) + "|" + app.RowText(app.console().screen().rows()));
    if (stage == 0) {
      app.terminal().PushResize(30, 100);
      app.terminal().PushKeys({'L'});
    } else if (stage == 1) {
      app.terminal().PushKeys({Key::Esc});
    } else {
      return false;
    }
    ++stage;
    return true;
  });
  app.Push({Key::F5});
  app.PushText("A1\r");
  app.Push({Key::Ins, Key::Right, Key::Right, Key::Down, Key::Down, Key::F10, 'B', 'G'});
  app.RunLoop();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].substr(0, 25), " Chart of A1..C3 (bars)  ");
  EXPECT_EQ(seen[1].substr(0, 25), " Chart of A1..C3 (lines) ");
  EXPECT_EQ(seen[1].substr(26, 22), " ESC back to the sheet");  // the bottom row of 30
  EXPECT_EQ(app.RowText(1).substr(0, 19), "Tessarine Calc V2.0");
}

TEST_F(BlockChartTest, ABlockOfLabelsOnlyHasNothingToChart) {
  const std::size_t from = app.terminal().reads().size();
  app.Push({Key::F5});
  app.PushText("A1\r");
  app.Push({Key::Ins, Key::Down, Key::F10, 'B', 'G', Key::Esc});
  app.RunLoop();
  const std::vector<std::string> asked = app.terminal().Asked(from);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Nothing to chart. Press ESC."), asked.end());
}

}  // namespace
}  // namespace quorex
