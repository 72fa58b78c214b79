// SheetFixture: an empty sheet model for the tests of the sheet, the file formats and the
// tool, with helpers to enter cells the way cell entry does (classified and evaluated by the
// formula parser) and to record the messages a recalculation gives. No screen: the model
// draws nothing. SheetFixtureOf<T> is the same fixture over a class built on the model (the
// window fixture of app/ uses it with the sheet window); ProgressRecorder is an observer that
// keeps the progress a sheet reported.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_name.h"
#include "cells/text_buffer.h"
#include "sheet/sheet_observer.h"
#include "sheet/spreadsheet.h"

namespace quorex {

template <class SheetType>
class SheetFixtureOf : public ::testing::Test {
 protected:
  SheetFixtureOf() {
    Messages().clear();
    EXPECT_TRUE(sheet.Init());
  }

  // The messages given to RecordMessage, which stands in for the error line in Recalc.
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  static void RecordMessage(std::string_view message) { Messages().emplace_back(message); }

  static CellPos At(std::string_view name) {
    const CellName found = ParseCellName(name, 1, MaxColumns, MaxRows);
    EXPECT_TRUE(found.ok) << name;
    return found.pos;
  }

  // Enters a text at a cell as cell entry does (Spreadsheet::EnterText). False when the text
  // does not parse or the store fails.
  bool Enter(std::string_view name, std::string_view text) {
    TextBuffer buffer;
    EXPECT_TRUE(buffer.Assign(text));
    const Spreadsheet::EntryResult entry = sheet.EnterText(At(name), buffer);
    return entry.parsed() && entry.changed;
  }

  // The cell at a named position.
  Cell* CellAt(std::string_view name) { return sheet.cells().CellAt(At(name)); }

  SheetType sheet;
};

using SheetFixture = SheetFixtureOf<Spreadsheet>;

// An observer that records the progress a sheet reported: each progress shown (its text) and
// each end of one ("end").
class ProgressRecorder : public SheetObserver {
 public:
  void ShowProgress(std::string_view message) override { events.emplace_back(message); }
  void ClearProgress() override { events.emplace_back("end"); }

  std::vector<std::string> events;
};

}  // namespace quorex
