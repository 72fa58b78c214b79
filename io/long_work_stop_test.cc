// Long work stops where it ticks its progress once a stop is requested (the terminal gone), so
// that the program reaches its rescue files within a second instead of after the work, and it
// leaves the sheet in a state the rescue can write as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/stop_request.h"
#include "base/test_files.h"
#include "io/native_file.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

// A2..A{Formulas + 1} each hold +A1, computed while A1 was 1; then A1 became 2 without a
// recalculation.
class LongWorkStopTest : public SheetFixture {
 protected:
  static constexpr int Formulas = 400;
  LongWorkStopTest() {
    RegisterCellKinds();
    EXPECT_TRUE(Enter("A1", "1"));
    for (int row = 2; row <= Formulas + 1; ++row)
      EXPECT_TRUE(Enter("A" + std::to_string(row), "+A1"));
    EXPECT_TRUE(Enter("A1", "2"));
  }
  ~LongWorkStopTest() override { ForgetStopRequest(); }

  // How many of the formulas hold the new result (A1's value).
  int Recalculated(int result = 2) {
    int count = 0;
    for (int row = 2; row <= Formulas + 1; ++row) {
      count += CellAt("A" + std::to_string(row))->Value() == result ? 1 : 0;
    }
    return count;
  }
};

TEST_F(LongWorkStopTest, ARecalculationStopsAtItsNextTick) {
  NoteStopRequest();
  sheet.Recalc(false, RecordMessage);
  EXPECT_LT(Recalculated(), 17);  // the flag is looked at every 16 formulas
  ForgetStopRequest();
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(Recalculated(), Formulas);
}

TEST_F(LongWorkStopTest, ARecalculationOfAChangeStopsAtItsNextTickAndTheNextPassIsWhole) {
  // A first pass settles the results and the dependencies; then A1 changes again, and the
  // pass computes only the formulas that read it.
  sheet.Recalc(false, RecordMessage);
  ASSERT_EQ(Recalculated(), Formulas);
  ASSERT_TRUE(Enter("A1", "3"));
  NoteStopRequest();
  sheet.Recalc(false, RecordMessage);
  EXPECT_LT(Recalculated(3), 17);
  ForgetStopRequest();
  sheet.Recalc(false, RecordMessage);
  EXPECT_EQ(Recalculated(3), Formulas);
}

TEST_F(LongWorkStopTest, AColumnOperationIsAbandonedWithTheSheetAsItWas) {
  NoteStopRequest();
  EXPECT_EQ(sheet.InsertLine(LineAxis::Column, 1, CellPos{1, 1}, RecordMessage),
            Spreadsheet::LineResult::OutOfMemory);
  EXPECT_EQ(CellAt("A1")->Value(), 2);
  EXPECT_TRUE(CellAt("A2")->IsFormula());
  EXPECT_EQ(sheet.cells().Count(), Formulas + 1);
}

TEST_F(LongWorkStopTest, ABlockCopyAndABlockDeleteStopWithWholeCells) {
  NoteStopRequest();
  const Block column{CellPos{1, 1}, CellPos{1, Formulas + 1}};
  EXPECT_FALSE(sheet.CopyCells(sheet, column, CellPos{2, 1}, false, false));
  EXPECT_EQ(sheet.cells().Count(), Formulas + 1);
  bool deleted = true;
  sheet.DeleteBlock(column, deleted);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(sheet.cells().Count(), Formulas + 1);
}

TEST_F(LongWorkStopTest, AStoppedLoadLeavesASheetWithNothingToRescue) {
  ScratchDir dir;
  const std::string name = (dir.path() / "big").string();
  ASSERT_TRUE(WriteNativeFile(sheet, name).ok());
  NoteStopRequest();
  Spreadsheet loaded;
  ReadNativeFile(loaded, name);
  EXPECT_TRUE(loaded.initialised());
  EXPECT_FALSE(loaded.changed);
  EXPECT_LT(loaded.cells().Count(), Formulas + 1);
}

}  // namespace
}  // namespace quorex
