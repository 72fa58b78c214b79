/*
 * Checks the search for the help file, the F1 key from the main loop into the viewer and back, and
 * the layout of the help text itself. The HelpTest cases run in a scratch directory, so a file
 * written there is the first candidate that F1 finds. TestApp feeds queued keys and resizes to a
 * whole application, whose screen is then read back. The last test needs no application and reads
 * the shipped text directly.
 */
#include "app/help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "app/text_viewer.h"
#include "base/test_files.h"
#include "console/keys.h"

namespace quorex {
namespace {

// A scratch directory that is the current directory while the test runs.
class HelpTest : public ::testing::Test {
 protected:
  HelpTest() : scratch(ScratchDir::Enter), dir(scratch.path()) {}
  void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  // Must stay declared before dir, which the constructor fills from scratch.path(); members are
  // initialised in the order of declaration.
  ScratchDir scratch;
  std::filesystem::path dir;
};

TEST_F(HelpTest, TheCurrentDirectoryComesFirstThenBesideTheProgramThenShare) {
  const std::vector<std::string> names = HelpFileCandidates("/opt/q/bin");
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "QUOREX.HLP");
  EXPECT_EQ(names[1], "/opt/q/bin/QUOREX.HLP");
  EXPECT_EQ(names[2], "/opt/q/share/quorex/QUOREX.HLP");
  EXPECT_EQ(HelpFileCandidates("")[0], "QUOREX.HLP");
}

TEST_F(HelpTest, TheFirstReadableRegularFileIsTaken) {
  std::filesystem::create_directories(dir / "a" / "QUOREX.HLP");  // exists, cannot be read
  Write(dir / "b" / "QUOREX.HLP", "b");
  Write(dir / "c" / "QUOREX.HLP", "c");
  const std::vector<std::string> names{
      (dir / "missing" / "QUOREX.HLP").string(), (dir / "a" / "QUOREX.HLP").string(),
      (dir / "b" / "QUOREX.HLP").string(), (dir / "c" / "QUOREX.HLP").string()};
  EXPECT_EQ(FirstReadableFile(names), names[2]);
  // The first two names are the missing file and the directory, so nothing is left to take.
  EXPECT_EQ(FirstReadableFile(std::span(names).first(2)), "");
}

TEST_F(HelpTest, F1ShowsTheHelpFileAndTheScreenComesBack) {
  Write(dir / "QUOREX.HLP", "~14Help text\nsecond line\n");
  TestApp app;
  app.Keys({Key::F1});
  EXPECT_EQ(app.TextAt(1, 1, 23), "List of file QUOREX.HLP");
  EXPECT_EQ(app.TextAt(1, 3, 9), "Help text");
  // The "~14" does not reach the screen as text; 14 is the low hex digit E of this attribute.
  EXPECT_EQ(app.AttrAt(1, 3), 0x7E);
  app.Keys({Key::F1, Key::Esc});
  EXPECT_EQ(app.TextAt(1, 1, 19), "Tessarine Calc V2.0");
  EXPECT_EQ(app.RowText(22).substr(0, 8), "A1 Empty");
}

TEST_F(HelpTest, AResizeInTheViewerLaysTheWindowsOutAfterIt) {
  Write(dir / "QUOREX.HLP", "Help text\n");
  {
    // While the viewer is open, the resize redraws the viewer, not the sheet.
    TestApp app;
    app.Push({Key::F1});
    app.terminal().PushResize(30, 100);
    app.RunLoop();
    EXPECT_EQ(app.TextAt(1, 2, 18), "PGUP   PGDN    ESC");
    EXPECT_EQ(app.TextAt(1, 3, 9), "Help text");
    EXPECT_EQ(app.RowText(1).size(), 100u);
  }
  TestApp app;
  // The resize is queued behind F1 and so arrives in the viewer. Once Esc closes it, ShowHelp
  // finds a size other than the one it noted and lays the windows out, which moves the sheet's
  // right edge to column 100.
  app.Push({Key::F1});
  app.terminal().PushResize(30, 100);
  app.Keys({Key::Esc});
  EXPECT_EQ(app.sheet().contentsArea.x2, 100);
  EXPECT_EQ(app.TextAt(1, 1, 19), "Tessarine Calc V2.0");
}

TEST_F(HelpTest, F1WithoutAHelpFileRedrawsTheScreen) {
  // The scratch directory rules out only the first candidate. A file beside the test program or in
  // the data directory would still open the viewer.
  if (!FirstReadableFile(HelpFileCandidates(ProgramDirectory())).empty()) {
    GTEST_SKIP() << "a help file is installed where the program looks";
  }
  TestApp app;
  app.Keys({Key::F1});
  EXPECT_EQ(app.TextAt(1, 1, 19), "Tessarine Calc V2.0");
  EXPECT_EQ(app.RowText(22).substr(0, 8), "A1 Empty");
}

// The help text that ships with the program: every page of the viewer starts with its
// heading, and the contents page names the page each heading is on.
TEST(HelpTextTest, EveryPageStartsWithTheHeadingTheContentsNames) {
  std::ifstream in(ShippedHelpFile());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  // Only whole pages are allowed, the last one filled up too, so page n starts at index (n - 1) *
  // PageLines.
  EXPECT_EQ(lines.size() % PageLines, 0u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
  int page = 1;
  // Starts at the second page, as the first is the contents page. Entering the loop also means
  // that the contents page has all its lines, which the inner loop indexes.
  for (std::size_t first = PageLines; first < lines.size(); first += PageLines) {
    ++page;
    const std::string heading = "~04 " + std::to_string(page) + ". ";
    // Has to be fatal: the title is cut off behind the heading, and substr throws when the line is
    // shorter than that.
    ASSERT_EQ(lines[first].substr(0, heading.size()), heading) << "page " << page;
    // The contents line of this page: its title, dots, the page number.
    const std::string title = lines[first].substr(heading.size());
    bool listed = false;
    for (int i = 0; i < PageLines; ++i) {
      const std::string& entry = lines[i];
      // The blank after the title keeps a title from matching an entry that merely begins with it,
      // such as "Block" against "Blocks".
      if (entry.rfind("   " + title + " ", 0) != 0) continue;
      listed = true;
      // Takes all the digits at the end of the entry: one that ends in "... 12" gives "12", so it
      // cannot pass for page 2.
      EXPECT_EQ(entry.substr(entry.find_last_not_of("0123456789") + 1), std::to_string(page));
    }
    EXPECT_TRUE(listed) << title;
  }
}

}  // namespace
}  // namespace quorex
