// Recalculation after a change against the pass over every formula: two sheets given the same
// random cells and the same random edits through every writer, one recalculated by Recalc
// (only what the edit can change), the other by RecalcEverything; after every edit and every
// repeated pass each cell's 10-byte result, error flag and span must be the same, the syntax
// messages too, and the window shows what a fresh drawing of the grid shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/test_recalc_differential.h"
#include "app/test_sheet_window.h"
#include "base/memory.h"
#include "console/test_console.h"

namespace quorex {
namespace {

std::string ScratchName() {
  return (std::filesystem::temp_directory_path() /
          ("quorex-recalc-" + std::to_string(::getpid()) + ".qxs"))
      .string();
}

class RecalcChangesTest : public ::testing::Test {
 protected:
  ~RecalcChangesTest() override { std::filesystem::remove(ScratchName()); }

  void RunSession(uint32_t seed, int edits, int bulk = 0) {
    differential_ = std::make_unique<RecalcDifferential>(ScratchName());
    ASSERT_EQ(differential_->RunSession(seed, edits, bulk), "");
  }
  void Edit(uint64_t choice) { differential_->Edit(choice); }
  void EnterBoth(const std::string& name, const std::string& text) {
    differential_->EnterBoth(name, text);
  }
  void RecalcBoth() { differential_->RecalcBoth(); }
  std::string Difference() { return differential_->Difference(); }

  ScriptedConsole console;
  std::unique_ptr<RecalcDifferential> differential_ =
      std::make_unique<RecalcDifferential>(ScratchName());
  SheetWindow& sheet() { return differential_->sheet; }
  SheetWindow& reference() { return differential_->reference; }
};

// Sessions: fewer under the sanitizers, which make each one many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t Sessions = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint32_t Sessions = 20;
#else
constexpr uint32_t Sessions = 100;
#endif
#else
constexpr uint32_t Sessions = 100;
#endif

TEST_F(RecalcChangesTest, RandomSheetsAndEditsGiveThePassOverEveryFormula) {
  for (uint32_t seed = 1; seed <= Sessions; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSession(seed, 150);
    if (HasFatalFailure()) return;
  }
}

// Sheets large enough that each save and load among the edits places the cells in the order of
// their positions.
TEST_F(RecalcChangesTest, SheetsLoadedInPositionOrderGiveThePassOverEveryFormula) {
  for (uint32_t seed = 1; seed <= Sessions / 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSession(5000 + seed, 150, CellTable::MinPlacedCells + 40);
    if (HasFatalFailure()) return;
  }
}

// Sheets that never settle: each pass changes what formulas earlier in the order read.
TEST_F(RecalcChangesTest, CircularAndBackwardSheetsStayInStepPassAfterPass) {
  const char* const cells[][2] = {
      {"A1", "+A1+1"}, {"B1", "+C1+1"},  {"C1", "+B1*2"}, {"A2", "+A3+1"}, {"A3", "+A4+1"},
      {"A4", "1"},     {"B2", "A1..C4"}, {"C4", "+B2/2"}, {"D1", "+D1/0"}, {"D2", "+D1+1"},
  };
  for (const auto& cell : cells) EnterBoth(cell[0], cell[1]);
  for (int pass = 0; pass < 6; ++pass) {
    RecalcBoth();
    ASSERT_EQ(Difference(), "") << "pass " << pass;
  }
  EnterBoth("A4", "5");
  for (int pass = 0; pass < 6; ++pass) {
    RecalcBoth();
    ASSERT_EQ(Difference(), "") << "pass " << pass;
  }
}

// An entry changing the start of a chain read by many formulas: the chain after it and its
// readers take the new values in one pass.
TEST_F(RecalcChangesTest, AnEntryIntoAChainReachesEveryReader) {
  EnterBoth("A1", "1");
  for (int row = 2; row <= 40; ++row) {
    EnterBoth("A" + std::to_string(row), "+A" + std::to_string(row - 1) + "+1");
    EnterBoth("B" + std::to_string(row), "+A1*" + std::to_string(row));
  }
  RecalcBoth();
  RecalcBoth();
  ASSERT_EQ(Difference(), "");
  EnterBoth("A20", "100");
  RecalcBoth();
  ASSERT_EQ(Difference(), "");
  EXPECT_EQ(RecalcDifferential::ValueAt(sheet(), "A40"), 120);
  EXPECT_EQ(RecalcDifferential::ValueAt(sheet(), "B40"), 40);
}

// With lack of memory anywhere in the index or the pass's lists, the results stay those of the
// pass over every formula.
TEST_F(RecalcChangesTest, LackOfMemoryFallsBackToThePassOverEveryFormula) {
  for (uint32_t seed = 100; seed < 112; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSession(seed, 25);
    if (HasFatalFailure()) return;
    for (std::size_t n = 1; n <= 40; n += 3) {
      SCOPED_TRACE("request " + std::to_string(n));
      Edit(seed * 131 + n);
      {
        AllocFailureScope scope;
        scope.FailRequest(n);
        sheet().Recalc(false, MessageToSheet);
      }
      reference().RecalcEverything(false, MessageToReference);
      ASSERT_EQ(Difference(), "");
      RecalcBoth();
      ASSERT_EQ(Difference(), "");
    }
  }
}

// A column or row operation short of memory anywhere (the move, the index moved with it, the
// pass after it) leaves results that the pass over every formula agrees with, done or not.
TEST_F(RecalcChangesTest, ALineOperationShortOfMemoryKeepsTheResultsRight) {
  for (uint32_t seed = 120; seed < 126; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSession(seed, 25);
    if (HasFatalFailure()) return;
    for (std::size_t n = 1; n <= 60; n += 4) {
      SCOPED_TRACE("request " + std::to_string(n));
      const LineAxis axis = n % 3 == 0 ? LineAxis::Row : LineAxis::Column;
      const bool insert = n % 2 == 0;
      const auto line = static_cast<uint16_t>(1 + n % 5);
      const auto operate = [&](SheetWindow& s, ShowErrorAndWait show) {
        return insert ? s.InsertLine(axis, line, show) : s.DeleteLine(axis, line, show);
      };
      SheetWindow::LineResult result;
      {
        AllocFailureScope scope;
        scope.FailRequest(n);
        result = operate(sheet(), MessageToSheet);
      }
      if (result != SheetWindow::LineResult::OutOfMemory) operate(reference(), MessageToReference);
      ASSERT_EQ(Difference(), "");
      // The next change and pass find every reader (an undo could part the two: a step
      // short of memory is not kept).
      EnterBoth("B2", std::to_string(n));
      RecalcBoth();
      ASSERT_EQ(Difference(), "");
    }
  }
}

// A formula taken away before a pass resolved its references again, then put back by an undo,
// reads the cells as they are now, and is computed again when they change.
TEST_F(RecalcChangesTest, AnUndoneFormulaReadsTheCellsAsTheyAreNow) {
  EnterBoth("B1", "1");
  EnterBoth("A6", "+B1*2");
  RecalcBoth();
  EnterBoth("B1", "3");  // no pass: the form of A6 still names the cell B1 held
  EnterBoth("A6", "5");
  RecalcBoth();
  sheet().Undo(MessageToSheet);
  reference().Undo(MessageToReference);
  RecalcBoth();
  ASSERT_EQ(Difference(), "");
  EXPECT_EQ(RecalcDifferential::ValueAt(sheet(), "A6"), 6);
  EnterBoth("B1", "4");
  RecalcBoth();
  ASSERT_EQ(Difference(), "");
  EXPECT_EQ(RecalcDifferential::ValueAt(sheet(), "A6"), 8);
}

// A result left of the window that ran into it and no longer does: the positions it covered
// are drawn again, by both passes.
class ShrinkingSpanTest : public WindowFixture {};

TEST_F(ShrinkingSpanTest, ACellLeftOfTheWindowLeavesNoStaleTextInIt) {
  for (const bool everything : {false, true}) {
    SCOPED_TRACE(everything ? "pass over every formula" : "pass after a change");
    ASSERT_TRUE(sheet.Init());
    sheet.SetWindow(1, 1, 2, 80, 23);
    ASSERT_TRUE(Enter("A1", "1"));
    ASSERT_TRUE(Enter("B2", "+A1*1E15"));  // runs over C2 and D2
    sheet.Recalc(false, RecordMessage);
    sheet.SetLeftColumn(3);
    ASSERT_TRUE(Enter("A1", "'text"));  // B2 becomes an error value: no span
    sheet.DrawGrid();
    ASSERT_NE(Shown("C2"), std::string(10, ' '));
    if (everything) {
      sheet.RecalcEverything(true, RecordMessage);
    } else {
      sheet.Recalc(true, RecordMessage);
    }
    EXPECT_TRUE(CellAt("B2")->HasError());
    EXPECT_EQ(Shown("C2"), std::string(10, ' '));
  }
}

}  // namespace
}  // namespace quorex
