#include "sheet/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_conv.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "sheet/test_sheet.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// The part of the sheet the tests work in.
constexpr uint16_t Columns = 8;
constexpr uint16_t Rows = 12;

// Everything undo must put back: the bytes the sheet writes to its file, every cell's value
// and error flag, the span over every position of the area, and the flags.
std::string Snapshot(Spreadsheet& sheet) {
  SpreadsheetTestPeer peer(sheet);
  ObjectStream out;
  WriteSheet(out, sheet.lastUsed, peer.widths(), peer.formats(), peer.cells());
  std::string s(out.Bytes().begin(), out.Bytes().end());
  for (uint16_t r = 1; r <= Rows + 2; ++r) {
    for (uint16_t c = 1; c <= Columns + 2; ++c) {
      const Cell* cell = sheet.cells().CellAt({c, r});
      if (cell != sharedEmptyCell) {
        s += " " + std::to_string(c) + "," + std::to_string(r) + "=" +
             std::to_string(static_cast<double>(cell->Value())) + (cell->HasError() ? "E" : "");
      }
      const Cell* owner = sheet.overflow().OverflowOwner({c, r});
      if (owner != sharedEmptyCell) {
        s += " span" + std::to_string(c) + "," + std::to_string(r) + "<" +
             std::to_string(owner->pos.col);
      }
    }
  }
  s += sheet.autoCalc ? " A" : "";
  s += sheet.formulaDisplay ? " F" : "";
  return s;
}

// Undo and redo as the model does them (the window then shows the step): true when there was
// a step.
bool Undo(Spreadsheet& sheet) { return sheet.UndoStep() != nullptr; }
bool Redo(Spreadsheet& sheet) { return sheet.RedoStep() != nullptr; }

class HistoryTest : public SheetFixture {
 protected:
  // A command as the program runs one: a step of the history around the change, focused on
  // where the cursor stands.
  void Command(StepDrawing drawing, const std::function<void()>& change) {
    const ChangeStep step(sheet, drawing, cursor);
    change();
  }
  bool EnterAt(CellPos pos, const std::string& text) {
    TextBuffer buffer;
    EXPECT_TRUE(buffer.Assign(text));
    return sheet.EnterText(pos, buffer).changed;
  }

  CellPos cursor{1, 1};
};

// Random commands, undos and redos on a small area, each state checked against the snapshot
// taken when the sheet first reached it.
TEST_F(HistoryTest, ARandomRunComesBackToEveryState) {
  std::mt19937 random(17);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto pos = [&] {
    return CellPos{static_cast<uint16_t>(pick(1, Columns)), static_cast<uint16_t>(pick(1, Rows))};
  };
  const auto block = [&] {
    const CellPos a = pos();
    const CellPos b = pos();
    return Block(CellPos{std::min(a.col, b.col), std::min(a.row, b.row)},
                 CellPos{std::max(a.col, b.col), std::max(a.row, b.row)});
  };
  const auto name = [](CellPos p) { return ColumnLetters(p.col) + std::to_string(p.row); };

  std::vector<std::string> states = {Snapshot(sheet)};
  std::size_t at = 0;
  int undos = 0;
  for (int turn = 0; turn < 1500; ++turn) {
    const int what = pick(0, 99);
    if (what < 20) {
      const bool undo = what < 12;
      const bool can = undo ? at > 0 : at + 1 < states.size();
      ASSERT_EQ(undo ? Undo(sheet) : Redo(sheet), can) << turn;
      if (!can) continue;
      at = undo ? at - 1 : at + 1;
      undos += undo ? 1 : 0;
      ASSERT_EQ(Snapshot(sheet), states[at]) << "turn " << turn;
      continue;
    }
    const uint32_t doneBefore = sheet.history().StepsDone();
    if (what < 45) {
      const CellPos p = pos();
      static const char* const texts[] = {"12.5", "'a long label running on", "+A1*2",
                                          "+A1..C3", "\\=", "+B2+D4", "-7"};
      Command(StepDrawing::CursorRow, [&] { EnterAt(p, texts[pick(0, 6)]); });
    } else if (what < 55) {
      const CellPos p = pos();
      Command(StepDrawing::CursorRow, [&] {
        bool deleted = false;
        sheet.DeleteCell(p, deleted);
        if (deleted) sheet.UpdateExtent(p);
      });
    } else if (what < 62) {
      const Block b = block();
      Command(StepDrawing::Grid, [&] {
        bool deleted = false;
        sheet.DeleteBlock(b, deleted);
        if (deleted) sheet.UpdateExtent(sheet.lastUsed);
      });
    } else if (what < 70) {
      const Block b = block();
      const CellFormat format = CellFormat::Of(pick(0, 8), pick(0, 2), pick(0, 1), pick(0, 1));
      Command(StepDrawing::Grid, [&] {
        if (pick(0, 3) == 0) {
          sheet.ClearFormats(b);
        } else {
          sheet.SetFormat(b, format);
        }
      });
    } else if (what < 80) {
      const Block b = block();
      const CellPos to = pos();
      Command(StepDrawing::Grid, [&] {
        if (sheet.CopyCells(sheet, b, to, pick(0, 1), pick(0, 1))) sheet.UpdateExtent(sheet.lastUsed);
      });
    } else if (what < 90) {
      const LineAxis axis = pick(0, 1) ? LineAxis::Column : LineAxis::Row;
      const auto line = static_cast<uint16_t>(pick(1, 6));
      if (pick(0, 1)) {
        sheet.InsertLine(axis, line, cursor, RecordMessage);
      } else {
        sheet.DeleteLine(axis, line, cursor, RecordMessage);
      }
    } else if (what < 97) {
      sheet.SetColumnWidth(static_cast<uint16_t>(pick(1, Columns)),
                           static_cast<uint8_t>(pick(3, 20)), cursor.row);
    } else {
      Command(StepDrawing::Window, [&] { sheet.Zap(); });
    }
    if (sheet.history().StepsDone() == doneBefore) {
      // Nothing changed: no step.
      EXPECT_EQ(Snapshot(sheet), states[at]) << "turn " << turn << " at " << name(cursor);
      continue;
    }
    states.resize(at + 1);
    states.push_back(Snapshot(sheet));
    ++at;
    ASSERT_EQ(sheet.history().StepsDone(), at);
  }
  EXPECT_GT(undos, 100);
  // Back to the start, all the way.
  while (Undo(sheet)) --at;
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(Snapshot(sheet), states[0]);
}

// Counts the failed requests that would have told the user ("Out of memory").
int loudFailures = 0;
void CountLoud(std::size_t) { ++loudFailures; }

// Every request of a command failed in turn: when it was one of the history's own (quiet)
// requests, the change is made as it is without the history, and the history is empty; when
// a quiet request of something else failed, whatever the history kept still undoes.
TEST_F(HistoryTest, ARecordingThatRunsOutOfMemoryClearsTheHistoryQuietly) {
  const auto fill = [&](Spreadsheet& s) {
    const char* const texts[] = {"1", "+A1*2", "'a label running over", "+A1..B1"};
    for (uint16_t col = 1; col <= 4; ++col) {
      TextBuffer buffer;
      ASSERT_TRUE(buffer.Assign(texts[col - 1]));
      s.EnterText({col, 2}, buffer);
    }
    ASSERT_TRUE(s.SetFormat(Block({1, 1}, {3, 3}), CellFormat::Of(2, 2, false, false)));
    // An earlier step, which a failed recording takes along.
    const ChangeStep step(s, StepDrawing::CursorRow, {1, 5});
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Assign("5"));
    s.EnterText({1, 5}, buffer);
  };
  struct Case {
    const char* what;
    std::function<void(Spreadsheet&)> run;
  };
  const auto step = [](Spreadsheet& s, const std::function<void()>& change) {
    const ChangeStep recorded(s, StepDrawing::Grid, {1, 1});
    change();
  };
  const Case cases[] = {
      {"entry", [&](Spreadsheet& s) {
         step(s, [&] {
           TextBuffer t;
           t.Assign("+A2*3");
           s.EnterText({2, 2}, t);
         });
       }},
      {"block delete", [&](Spreadsheet& s) {
         step(s, [&] {
           bool deleted;
           s.DeleteBlock(Block({1, 1}, {4, 5}), deleted);
         });
       }},
      {"format", [&](Spreadsheet& s) {
         step(s, [&] { s.SetFormat(Block({2, 2}, {2, 2}), CellFormat::Of(0, 0, true, true)); });
       }},
      {"copy", [&](Spreadsheet& s) {
         step(s, [&] { s.CopyCells(s, Block({1, 2}, {4, 2}), {2, 3}, false, false); });
       }},
      {"column insert",
       [&](Spreadsheet& s) { s.InsertLine(LineAxis::Column, 2, {1, 1}, RecordMessage); }},
      {"row delete",
       [&](Spreadsheet& s) { s.DeleteLine(LineAxis::Row, 2, {1, 1}, RecordMessage); }},
      {"width", [&](Spreadsheet& s) { s.SetColumnWidth(1, 4, 1); }},
      {"zap", [&](Spreadsheet& s) { step(s, [&] { s.Zap(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string before, after;
    {
      Spreadsheet s;
      ASSERT_TRUE(s.Init());
      fill(s);
      before = Snapshot(s);
      c.run(s);
      after = Snapshot(s);
      ASSERT_NE(before, after);
    }
    int quiet = 0;
    for (std::size_t n = 1;; ++n) {
      Spreadsheet s;
      ASSERT_TRUE(s.Init());
      fill(s);
      loudFailures = 0;
      std::size_t failures;
      {
        const AllocFailHandler previous = SetAllocFailHandler(CountLoud);
        AllocFailureScope failing;
        failing.FailRequest(n);
        c.run(s);
        failures = failing.failures();
        SetAllocFailHandler(previous);
      }
      if (failures == 0) break;
      if (loudFailures > 0) continue;  // the command's own lack of memory: its tests see to it
      ++quiet;
      EXPECT_EQ(Snapshot(s), after) << n;
      if (s.history().CanUndo()) {
        // Something else failed quietly (a table kept its chains): the step is whole.
        ASSERT_TRUE(Undo(s));
        EXPECT_EQ(Snapshot(s), before) << n;
      } else {
        EXPECT_EQ(s.history().Steps(), 0u) << n;
        EXPECT_EQ(s.history().Bytes(), 0u) << n;
      }
    }
    EXPECT_GT(quiet, 0);
  }
}

// Undo and redo are all or nothing: with any one request failing during the exchange, the
// sheet (cells, spans, lastUsed, flags) is exactly as before it, and the step can be taken
// again later; or the exchange got round the failure and the sheet is exactly as after it.
// The steps put back and take away labels that run over their neighbours, so that filing
// them asks for spans.
TEST_F(HistoryTest, AnUndoOrRedoThatRunsOutOfMemoryChangesNothing) {
  const auto fill = [](Spreadsheet& s) {
    const char* const texts[] = {"'first label running over", "7", "'second label running on",
                                 "+B1*2"};
    for (uint16_t row = 1; row <= 4; ++row) {
      for (uint16_t col = 1; col <= 4; col += 3) {
        TextBuffer buffer;
        ASSERT_TRUE(buffer.Assign(texts[(row + col) % 4]));
        s.EnterText({col, row}, buffer);
      }
    }
  };
  const auto step = [](Spreadsheet& s, const std::function<void()>& change) {
    const ChangeStep recorded(s, StepDrawing::Grid, {1, 1});
    change();
  };
  struct Case {
    const char* what;
    std::function<void(Spreadsheet&)> run;
  };
  const Case cases[] = {
      {"block delete", [&](Spreadsheet& s) {
         step(s, [&] {
           bool deleted;
           s.DeleteBlock(Block({1, 1}, {4, 4}), deleted);
         });
       }},
      {"copy over the labels", [&](Spreadsheet& s) {
         step(s, [&] { s.CopyCells(s, Block({1, 1}, {1, 4}), {2, 1}, false, false); });
       }},
      {"labels into empty rows", [&](Spreadsheet& s) {
         step(s, [&] { s.CopyCells(s, Block({1, 1}, {4, 4}), {1, 6}, false, false); });
       }},
      {"width", [&](Spreadsheet& s) { s.SetColumnWidth(1, 30, 1); }},
      {"format", [&](Spreadsheet& s) {
         step(s, [&] { s.SetFormat(Block({1, 1}, {4, 4}), CellFormat::Of(0, 0, true, true)); });
       }},
  };
  int refused = 0;
  for (const Case& c : cases) {
    for (const bool redo : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (redo ? ", redo" : ", undo"));
      const auto prepare = [&](Spreadsheet& s) {
        fill(s);
        c.run(s);
        if (redo) {
          ASSERT_TRUE(Undo(s));
        }
      };
      std::string before, after;
      {
        Spreadsheet s;
        ASSERT_TRUE(s.Init());
        prepare(s);
        before = Snapshot(s);
        ASSERT_TRUE(redo ? Redo(s) : Undo(s));
        after = Snapshot(s);
        ASSERT_NE(before, after);
      }
      for (std::size_t n = 1;; ++n) {
        Spreadsheet s;
        ASSERT_TRUE(s.Init());
        prepare(s);
        ASSERT_EQ(Snapshot(s), before);
        bool exchanged;
        std::size_t failures;
        {
          AllocFailureScope failing;
          failing.FailRequest(n);
          exchanged = redo ? Redo(s) : Undo(s);
          failures = failing.failures();
        }
        if (failures == 0) break;
        if (exchanged) {
          EXPECT_EQ(Snapshot(s), after) << n;
          continue;
        }
        ++refused;
        EXPECT_EQ(Snapshot(s), before) << n;
        // The step is where it was: taken again, it leads where it always did.
        ASSERT_TRUE(redo ? Redo(s) : Undo(s)) << n;
        EXPECT_EQ(Snapshot(s), after) << n;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(HistoryTest, TheHistoryIsBounded) {
  for (int i = 0; i < static_cast<int>(SheetHistory::MaxSteps) + 20; ++i) {
    Command(StepDrawing::CursorRow, [&] { EnterAt({1, 1}, std::to_string(i)); });
  }
  EXPECT_EQ(sheet.history().Steps(), SheetHistory::MaxSteps);
  int undone = 0;
  while (Undo(sheet)) ++undone;
  EXPECT_EQ(undone, static_cast<int>(SheetHistory::MaxSteps));
  EXPECT_EQ(CellAt("A1")->Value(), 19);  // the oldest steps were dropped
}

// The step list's own check (asserted after every change in debug builds) holds through a
// ring that wrapped round, undos, a new step that drops the redo steps, and a clear.
TEST_F(HistoryTest, TheStepListStaysSound) {
  const SheetHistory& history = sheet.history();
  EXPECT_TRUE(history.Sound());
  for (int i = 0; i < static_cast<int>(SheetHistory::MaxSteps) + 5; ++i) {
    Command(StepDrawing::CursorRow, [&] { EnterAt({1, 1}, std::to_string(i)); });
  }
  EXPECT_TRUE(history.Sound());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Undo(sheet));
  EXPECT_TRUE(history.Sound());
  ASSERT_TRUE(Redo(sheet));
  Command(StepDrawing::CursorRow, [&] { EnterAt({2, 2}, "7"); });
  EXPECT_TRUE(history.Sound());
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(HistoryTest, AStepKeepsTheDeletedCellsThemselves) {
  // A single-cell entry over an empty position is one small step.
  Command(StepDrawing::CursorRow, [&] { EnterAt({1, 1}, "'a label"); });
  EXPECT_LT(sheet.history().Bytes(), 100u);
  const Cell* label = CellAt("A1");
  Command(StepDrawing::Grid, [&] {
    bool deleted;
    sheet.DeleteBlock(Block({1, 1}, {5, 5}), deleted);
  });
  ASSERT_TRUE(Undo(sheet));
  EXPECT_EQ(CellAt("A1"), label);  // the same cell, not a copy
}

}  // namespace
}  // namespace quorex
