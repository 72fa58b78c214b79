/*
 * Applies the same pseudo-random cell entries and edits to two sheets, recalculates one by the
 * selective pass and the other by the full pass, and reports the first disagreement. RunSession
 * fills both sheets, then alternates Edit with Difference; Edit reaches both sheets through a
 * helper that runs one lambda twice, and RecalcBoth also checks the drawn window. Both sheets draw
 * into the same screen area, so the order of drawing and reading it matters. The message counters
 * are static, shared by all instances, because the message callbacks are plain functions.
 */
#include "app/test_recalc_differential.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/text_conv.h"
#include "cells/cell.h"
#include "cells/cell_format.h"
#include "cells/cell_name.h"
#include "cells/real10.h"
#include "cells/text_buffer.h"
#include "console/screen.h"
#include "io/native_file.h"
#include "sheet/history.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {

int RecalcDifferential::sheetMessages = 0;
int RecalcDifferential::referenceMessages = 0;
std::string RecalcDifferential::lastSheetMessage;
std::string RecalcDifferential::lastReferenceMessage;

// The text is copied into a string, so the view need not outlive the call. Messages given by edits
// such as InsertLine or Undo are counted here too, beside those of the passes.
void MessageToSheet(std::string_view message) {
  ++RecalcDifferential::sheetMessages;
  RecalcDifferential::lastSheetMessage = message;
}
void MessageToReference(std::string_view message) {
  ++RecalcDifferential::referenceMessages;
  RecalcDifferential::lastReferenceMessage = message;
}

namespace {

// The small area the random sheets live in: dense enough that most formulas read others.
constexpr int Columns = 6;
constexpr int Rows = 10;

std::string Name(int col, int row) {
  return ColumnLetters(static_cast<uint16_t>(col)) + RowText(static_cast<uint16_t>(row));
}

// Only the position is taken from the parse, so a caller must pass a well-formed name.
CellPos PosOfName(std::string_view name) { return ParseCellName(name, 1, 65535, 65535).pos; }

// Comparing bytes is stricter than ==: 0 and -0 count as equal under ==, and a NaN would differ
// even from itself.
std::string Bytes(const Cell* cell) {
  PackedReal packed;
  packed.Set(cell->Value());
  std::string bytes(sizeof packed, '\0');
  std::memcpy(bytes.data(), &packed, sizeof packed);
  return bytes;
}

// Each span becomes its owner's position, row in the high half, and its last column: an owner in
// column 2 of row 3 gives the key 0x30002. Sorting makes the comparison independent of the order
// in which the spans are visited. The row is widened first so that large rows shift without signed
// overflow.
std::vector<std::pair<uint32_t, uint16_t>> Spans(const SheetWindow& sheet) {
  std::vector<std::pair<uint32_t, uint16_t>> spans;
  sheet.overflow().VisitSpans([&](const OverflowSpan& span) {
    spans.emplace_back(uint32_t{span.owner->pos.row} << 16 | span.owner->pos.col, span.lastCol);
  });
  std::sort(spans.begin(), spans.end());
  return spans;
}

// The rows and columns are those of the rectangle given to SetWindow; the two must change
// together. Attributes are included, so a cell drawn in the wrong colour counts as a difference.
std::string WindowText() {
  std::string text;
  for (int y = 2; y <= 23; ++y) {
    for (const ScreenCell& cell : ScreenBuffer().ReadRow(y, 1, 80)) {
      text += static_cast<char>(cell.character);
      text += static_cast<char>(cell.attribute);
    }
  }
  return text;
}

}  // namespace

RecalcDifferential::RecalcDifferential(std::string scratch) : scratch_(std::move(scratch)) {
  RegisterCellKinds();  // for the loads
  for (SheetWindow* s : {&sheet, &reference}) {
    s->Init();
    s->SetWindow(1, 1, 2, 80, 23);
  }
  // The reference goes over every formula at every pass, also inside its operations (a column
  // or row operation recalculates as it ends).
  SpreadsheetTestPeer(reference).RecalcEveryFormulaAlways();
  // A new instance resets the counts of one still alive, so use one at a time.
  sheetMessages = referenceMessages = 0;
}

RecalcDifferential::~RecalcDifferential() {
  sheet.Done();
  reference.Done();
}

long double RecalcDifferential::ValueAt(const SheetWindow& sheet, std::string_view name) {
  return sheet.cells().CellAt(PosOfName(name))->Value();
}

// Each sheet gets a buffer of its own, so nothing EnterText does to it can reach the second sheet.
// The ChangeStep is made before the entry and lives to the end of the loop body, spanning the
// whole change.
void RecalcDifferential::EnterBoth(std::string_view name, std::string_view text) {
  for (SheetWindow* s : {&sheet, &reference}) {
    TextBuffer buffer;
    buffer.Assign(text);
    const ChangeStep step(*s, StepDrawing::CursorRow, PosOfName(name));
    s->EnterText(PosOfName(name), buffer);
  }
}

void RecalcDifferential::RecalcBoth() {
  if (sheet.initialised()) {
    // The new inputs drawn, the results still the old ones: the pass must draw every result
    // it changed.
    sheet.DrawGrid();
    sheet.Recalc(true, MessageToSheet);
    // Taken before the second DrawGrid, which would hide a result the pass changed but did not
    // draw. The reference is recalculated only after the comparison, so it cannot disturb the
    // screen being checked.
    const std::string shown = WindowText();
    sheet.DrawGrid();
    // Only the first mismatch is kept and it is not cleared, so Difference goes on reporting it
    // after later passes.
    if (WindowText() != shown && screenDifference_.empty()) {
      screenDifference_ = "the window shows what a fresh drawing does not";
    }
  }
  if (reference.initialised()) reference.RecalcEverything(false, MessageToReference);
}

// Columns are 1 to 6 and rows 1 to 10; one time in eight, independently for each, the range grows
// to 9 columns or 14 rows.
CellPos RecalcDifferential::RandomPos() {
  // Now and then a little outside the dense area.
  const int col = 1 + Below(Below(8) == 0 ? Columns + 3 : Columns);
  const int row = 1 + Below(Below(8) == 0 ? Rows + 4 : Rows);
  return CellPos{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
}

std::string RecalcDifferential::RandomReference() {
  const CellPos pos = RandomPos();
  switch (Below(12)) {
    case 0: {
      // A block of the area, in either order of corners.
      const CellPos other = RandomPos();
      // The two positions come in any order, so the corners are sorted: C5 and B7 give the block
      // B5 to C7.
      const CellPos a{std::min(pos.col, other.col), std::min(pos.row, other.row)};
      const CellPos b{std::max(pos.col, other.col), std::max(pos.row, other.row)};
      return Name(a.col, a.row) + (Below(2) ? ".." : ":") + Name(b.col, b.row);
    }
    case 1:
      // A large block, summed from the list of cells rather than position by position.
      return Below(2) ? "A1..F60" : "B1..B65535";
    default:
      return Name(pos.col, pos.row);
  }
}

// Joins one to four terms. The wrappings below can stack on one term, so B3 may become @ABS(B3),
// then (@ABS(B3)+C4), then @SUM((@ABS(B3)+C4),D5). Nothing stops a formula from reading its own
// cell or one that reads it back, so circular references can occur.
std::string RecalcDifferential::RandomFormula() {
  static const char* const numbers[] = {"0", "1", "2", "0.5", "3", "10", "1E15", "7"};
  // Repeated entries are weights: "+" is drawn three times in eight and "*" twice.
  static const char* const operators[] = {"+", "-", "*", "/", "^", "+", "+", "*"};
  static const char* const functions[] = {"@ABS", "@SQRT", "@LN", "@ROUND", "@TRUNC", "@EXP"};
  const int terms = 1 + Below(4);
  std::string text;
  for (int i = 0; i < terms; ++i) {
    if (i > 0) text += operators[Below(static_cast<int>(std::size(operators)))];
    std::string term =
        Below(4) == 0 ? numbers[Below(static_cast<int>(std::size(numbers)))] : RandomReference();
    if (Below(8) == 0)
      term =
          std::string(functions[Below(static_cast<int>(std::size(functions)))]) + "(" + term + ")";
    if (Below(10) == 0) term = "(" + term + "+" + RandomReference() + ")";
    if (Below(12) == 0) {
      // The functions of many arguments, parsed at every pass.
      static const char* const many[] = {"@SUM(", "@MAX(", "@COUNT(", "@IFERR(", "@IF("};
      term = std::string(many[Below(static_cast<int>(std::size(many)))]) + term + "," +
             RandomReference() + ")";
    }
    text += term;
  }
  // A formula starts with a sign or a digit when it begins with a reference.
  return "+" + text;
}

std::string RecalcDifferential::RandomText() {
  switch (Below(10)) {
    case 0:
      return "'label";
    case 1:
      return "\\-";
    case 2:
    case 3: {
      // 1E4933 lies just above the largest 80-bit real, about 1.19E4932, and so tries the overflow
      // path of number entry.
      static const char* const values[] = {"1", "2.5", "-3", "0", "1E4933", "123456789012", "-0"};
      return values[Below(static_cast<int>(std::size(values)))];
    }
    default:
      return RandomFormula();
  }
}

void RecalcDifferential::Edit(uint64_t choice) {
  // Reseeding makes the edit depend on `choice` and the sheets' contents alone, so a reported
  // choice can be replayed on the same state. The halves are folded by XOR: 0x0000000100000003
  // gives the seed 2.
  random_.seed(static_cast<uint32_t>(choice ^ (choice >> 32)));
  const int kind = Below(100);
  const CellPos pos = RandomPos();
  bool recalc = Below(5) != 0;  // Autocalc on, mostly
  // The lambda runs once per sheet, so every random operand must be drawn before the call; a draw
  // inside it would give the two sheets different edits.
  const auto both = [&](auto edit) {
    edit(sheet, MessageToSheet);
    edit(reference, MessageToReference);
  };
  // The bounds are cumulative percentages: 50 in 100 edits enter text, 8 delete a cell, 5 delete a
  // block, and so on to the last 6, which only recalculate.
  if (kind < 50) {
    const std::string text = RandomText();
    EnterBoth(Name(pos.col, pos.row), text);
  } else if (kind < 58) {
    both([&](SheetWindow& s, ShowErrorAndWait) {
      const ChangeStep step(s, StepDrawing::CursorRow, pos);
      bool deleted = false;
      s.DeleteCell(pos, deleted);
      s.UpdateExtent(s.lastUsed);
    });
  } else if (kind < 63) {
    const CellPos other = RandomPos();
    const Block block({std::min(pos.col, other.col), std::min(pos.row, other.row)},
                      {std::max(pos.col, other.col), std::max(pos.row, other.row)});
    both([&](SheetWindow& s, ShowErrorAndWait) {
      const ChangeStep step(s, StepDrawing::Grid, block.topLeft);
      bool deleted = false;
      s.DeleteBlock(block, deleted);
      s.UpdateExtent(s.lastUsed);
    });
  } else if (kind < 69) {
    const CellPos other = RandomPos();
    const CellPos to = RandomPos();
    const Block block({std::min(pos.col, other.col), std::min(pos.row, other.row)},
                      {std::max(pos.col, other.col), std::max(pos.row, other.row)});
    const bool literally = Below(3) == 0;
    both([&](SheetWindow& s, ShowErrorAndWait) {
      const ChangeStep step(s, StepDrawing::Grid, to);
      s.CopyCells(s, block, to, literally, false);
      s.UpdateExtent(s.lastUsed);
    });
  } else if (kind < 77) {
    const bool insert = Below(2) == 0;
    const LineAxis axis = Below(2) == 0 ? LineAxis::Column : LineAxis::Row;
    const uint16_t line =
        static_cast<uint16_t>(1 + Below(axis == LineAxis::Column ? Columns : Rows));
    both([&](SheetWindow& s, ShowErrorAndWait show) {
      if (insert) {
        s.InsertLine(axis, line, show);
      } else {
        s.DeleteLine(axis, line, show);
      }
    });
  } else if (kind < 84) {
    const bool undo = Below(3) != 0;
    both([&](SheetWindow& s, ShowErrorAndWait show) {
      if (undo) {
        s.Undo(show);
      } else {
        s.Redo(show);
      }
    });
  } else if (kind < 87) {
    const CellFormat format(static_cast<uint8_t>(Below(256)));
    both([&](SheetWindow& s, ShowErrorAndWait) {
      const ChangeStep step(s, StepDrawing::Grid, pos);
      s.SetFormat(Block(pos, CellPos{static_cast<uint16_t>(pos.col + 1), pos.row}), format);
    });
  } else if (kind < 89) {
    const auto width = static_cast<uint8_t>(3 + Below(20));
    both([&](SheetWindow& s, ShowErrorAndWait) { s.SetColumnWidth(pos.col, width); });
  } else if (kind < 91) {
    both([&](SheetWindow& s, ShowErrorAndWait) { s.ToggleFormulaDisplay(); });
  } else if (kind < 93) {
    both([&](SheetWindow& s, ShowErrorAndWait show) {
      // Both sheets use the same file, one after the other: each reads back what it has just
      // written before the other overwrites it. If the write fails, the sheet keeps its contents
      // and history.
      if (WriteNativeFile(s, scratch_).ok()) {
        // As the Load command does it: a sheet of its own, with no history.
        s.history().Clear();
        s.Done();
        ReadNativeFile(s, scratch_);
        s.SetWindow(1, 1, 2, 80, 23);
      }
      (void)show;
    });
  } else if (kind < 94) {
    both([&](SheetWindow& s, ShowErrorAndWait) {
      const ChangeStep step(s, StepDrawing::Window, CellPos{1, 1});
      s.Zap();
    });
  } else {
    recalc = true;  // F9 alone
  }
  if (recalc) RecalcBoth();
}

std::string RecalcDifferential::RunSession(uint32_t seed, int edits, int bulk) {
  random_.seed(seed);
  // The bulk: beside the dense area, numbers and formulas reading it and their neighbours.
  for (int i = 0; i < bulk; ++i) {
    // The bulk fills columns 8 to 12, five cells to a row. With i = 7 the cell is column 10, row
    // 2, and its formula adds a random reference to I2, its left neighbour.
    const int col = Columns + 2 + i % 5;
    const int row = 1 + i / 5;
    EnterBoth(Name(col, row),
              i % 3 == 0 ? std::to_string(i) : "+" + RandomReference() + "+" + Name(col - 1, row));
  }
  const int cells = 10 + Below(40);
  for (int i = 0; i < cells; ++i) {
    const CellPos pos = RandomPos();
    const std::string text = RandomText();
    EnterBoth(Name(pos.col, pos.row), text);
  }
  RecalcBoth();
  if (std::string d = Difference(); !d.empty()) return "after the first pass: " + d;
  // A generator of its own, because Edit reseeds random_; choices drawn from random_ would each
  // follow from the one before.
  std::mt19937_64 choices(seed * 7919ULL + 1);
  for (int i = 0; i < edits; ++i) {
    const uint64_t choice = choices();
    Edit(choice);
    // Compared even when the edit was not followed by a recalculation, so results left stale must
    // be the same in both sheets.
    if (std::string d = Difference(); !d.empty()) {
      return "after edit " + std::to_string(i) + " (" + std::to_string(choice) + "): " + d;
    }
    // This draw continues the sequence Edit seeded, so the choice also decides whether the extra
    // pass runs.
    if (Below(6) == 0) {
      RecalcBoth();  // F9 after it
      if (std::string d = Difference(); !d.empty()) {
        return "after F9 after edit " + std::to_string(i) + ": " + d;
      }
    }
  }
  return "";
}

std::string RecalcDifferential::Difference() {
  if (sheet.initialised() != reference.initialised()) return "one sheet has no contents";
  if (!sheet.initialised()) return "";
  if (!(sheet.lastUsed == reference.lastUsed)) return "lastUsed differs";
  // Needed before the visit, which goes over the cells of `sheet` only and would miss one present
  // only in the reference.
  if (sheet.cells().Count() != reference.cells().Count()) return "cell counts differ";
  std::string found;
  sheet.cells().VisitCells([&](const Cell* cell) {
    // Keeps the first difference; the visit runs on, but later cells are skipped.
    if (!found.empty()) return;
    const Cell* other = reference.cells().CellAt(cell->pos);
    const std::string name = Name(cell->pos.col, cell->pos.row);
    if (other->Kind() != cell->Kind()) {
      found = name + ": kinds differ";
    } else if (other->HasError() != cell->HasError()) {
      found = name + ": error flags differ";
    } else if (cell->HasValue() && Bytes(cell) != Bytes(other)) {
      found = name + ": results differ";
    }
  });
  if (!found.empty()) return found;
  if (Spans(sheet) != Spans(reference)) return "spans differ";
  if (sheetMessages != referenceMessages) return "syntax message counts differ";
  if (lastSheetMessage != lastReferenceMessage) return "syntax messages differ";
  return screenDifference_;
}

}  // namespace quorex
