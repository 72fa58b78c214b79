#include "app/find_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/test_one_sheet.h"
#include "console/keys.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

class FindCommandTest : public OneSheetTest {
 protected:
  void SetUp() override {
    Put("C2", "'Total");
    Put("B5", "'subtotal");
    Put("A100", "'total cost");
    app.Keys({Key::Home});
  }
  CellPos Cursor() const { return app.sheet().cursor; }
  Block Visible() const { return app.sheet().visible; }
};

TEST_F(FindCommandTest, FindAndFindNextWalkTheMatchesAndMoveTheWindowOnlyWhenNeeded) {
  const Block window = Visible();
  app.Push({Key::CtrlF});
  app.PushText("total\r");
  app.RunLoop();
  EXPECT_EQ(Cursor(), (CellPos{3, 2}));
  EXPECT_EQ(Visible(), window);  // inside the window: the window stays
  app.Keys({Key::CtrlN});
  EXPECT_EQ(Cursor(), (CellPos{2, 5}));
  // Ctrl-F with an empty answer looks again; the match outside the window moves it there.
  app.Keys({Key::CtrlF, Key::Enter});
  EXPECT_EQ(Cursor(), (CellPos{1, 100}));
  EXPECT_EQ(Visible().topLeft, (CellPos{1, 100}));
  EXPECT_EQ(Shown(1, 1), "total cost");
  // Round to the start.
  app.Keys({Key::CtrlN});
  EXPECT_EQ(Cursor(), (CellPos{3, 2}));
}

TEST_F(FindCommandTest, NotFoundIsShownAndTheCursorStays) {
  const std::size_t from = app.terminal().reads().size();
  app.Push({Key::F5});
  app.PushText("B2\r");
  app.Push({Key::CtrlF});
  app.PushText("pears\r");
  app.Push({Key::Esc});
  app.RunLoop();
  const std::vector<std::string> asked = app.terminal().Asked(from);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Not found. Press ESC."), asked.end());
  EXPECT_EQ(Cursor(), (CellPos{2, 2}));
  // ESC at the question, and Ctrl-N with nothing looked for yet on a new question, change
  // nothing.
  app.Keys({Key::CtrlF, Key::Esc});
  EXPECT_EQ(Cursor(), (CellPos{2, 2}));
}

}  // namespace
}  // namespace quorex
