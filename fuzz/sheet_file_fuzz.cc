// Feeds arbitrary bytes to the sheet-file reader: the header, the width entries, the format
// ranges and the cell objects, through the tables and the cell kinds, then uses what loaded
// the way the sheet does (overflow spans, grid texts, editor and contents texts) and saves
// and reloads it. Anything that loads must survive all of it and come back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/overflow_table.h"
#include "cells/sheet_file.h"
#include "cells/width_table.h"

namespace quorex {
namespace {

// Cells whose operations are tried, per input: the overflow scans are long for a sheet as
// wide as 65535 columns.
constexpr int CellsTried = 64;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Tables {
  explicit Tables(int32_t expectedCells) : cells(CellTable::ChainsFor(expectedCells)) {}
  CellTable cells;
  WidthTable widths{10, 10};
  OverflowTable overflow{10};
  FormatTable formats;
};

void UseCells(Tables& t, CellPos lastUsed) {
  int tried = 0;
  for (Cell* cell = t.cells.FirstCell(); cell != nullptr && tried < CellsTried;
       cell = t.cells.NextCell(), ++tried) {
    Check(cell->pos.col != 0 && cell->pos.row != 0);
    Check(t.cells.CellAt(cell->pos) == cell);
    for (bool showFormulas : {false, true}) {
      const uint16_t n =
          cell->OverflowColumns(t.cells, t.formats, t.widths, lastUsed, MaxColumns, showFormulas);
      Check(t.overflow.SetOverflow(cell, n));
      const uint16_t shownColumns = n < 4 ? n : 4;
      for (uint32_t c = cell->pos.col; c <= uint32_t{cell->pos.col} + shownColumns; ++c) {
        const CellPos pos{static_cast<uint16_t>(c), cell->pos.row};
        const uint8_t width = t.widths.ColumnWidth(pos.col);
        const CellDisplay shown = t.cells.CellAt(pos)->DisplayText(t.overflow, t.formats, t.widths,
                                                                   pos, showFormulas, 1, width);
        Check(shown.text.size() <= width);
        Check(shown.colour >= ColourEntry::Normal && shown.colour <= ColourEntry::Repeat);
      }
      Check(cell->ContentsText(8, showFormulas, 255).size() <= 255);
      (void)cell->Format(t.formats, showFormulas);
      (void)cell->TextWidth(t.formats, showFormulas);
    }
    TextBuffer editor;
    cell->EditText(8, editor);
    TextBuffer copy;
    cell->CopyText(copy);
  }
}

// Loads the file into tables; false when it is no sheet file.
bool LoadSheet(const uint8_t* data, std::size_t size, std::vector<Tables>& loaded,
               SheetHeader& header) {
  ObjectStream in(std::span<const uint8_t>(data, size));
  if (!ReadSheetMagic(in)) return false;
  header = ReadSheetHeader(in);
  Check(header.formatCount >= 0 && header.cellCount >= 0);
  Check(header.lastUsed.col >= 1 && header.lastUsed.row >= 1);
  Tables& t = loaded.emplace_back(header.cellCount);
  ReadSheetSections(in, header, t.widths, t.formats, t.cells);
  return true;
}

void RunSheet(const uint8_t* data, std::size_t size) {
  std::vector<Tables> sheets;
  sheets.reserve(2);
  SheetHeader header;
  if (!LoadSheet(data, size, sheets, header)) return;
  Tables& first = sheets[0];
  for (const WidthEntry* w = first.widths.FirstWidth(); w != nullptr;
       w = first.widths.NextWidth()) {
    Check(w->col != 0 && w->width >= WidthTable::MinWidth && w->width <= WidthTable::MaxWidth);
  }
  for (const FormatRange* r = first.formats.FirstRange(); r != nullptr;
       r = first.formats.NextRange()) {
    Check(r->topLeft.col != 0 && r->topLeft.row != 0 && r->topLeft.col <= r->bottomRight.col &&
          r->topLeft.row <= r->bottomRight.row);
  }
  UseCells(first, header.lastUsed);

  // What loaded saves and loads again unchanged.
  ObjectStream out;
  WriteSheet(out, header.lastUsed, first.widths, first.formats, first.cells);
  Check(out.status() == StreamStatus::Ok);
  const std::vector<uint8_t> saved(out.Bytes().begin(), out.Bytes().end());
  SheetHeader again;
  Check(LoadSheet(saved.data(), saved.size(), sheets, again));
  Tables& second = sheets[1];
  Check(second.cells.Count() == first.cells.Count());
  Check(second.widths.Count() == first.widths.Count());
  Check(second.formats.Count() == first.formats.Count());
  for (Cell* cell = first.cells.FirstCell(); cell != nullptr; cell = first.cells.NextCell()) {
    const Cell* other = second.cells.CellAt(cell->pos);
    Check(other->Kind() == cell->Kind());
    Check(other->HasError() == cell->HasError());
    if (!cell->IsFormula()) Check(other->Value() == cell->Value());
    TextBuffer a, b;
    cell->CopyText(a);
    other->CopyText(b);
    Check(a.View() == b.View());
  }
}

}  // namespace
}  // namespace quorex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool registered = (quorex::RegisterCellKinds(), true);
  (void)registered;
  quorex::RunSheet(data, size);
  // The same bytes after a valid identifying text, so that the fuzzer reaches the tables at
  // once.
  std::vector<uint8_t> withMagic(quorex::SheetMagic.begin(), quorex::SheetMagic.end());
  withMagic.insert(withMagic.end(), data, data + size);
  quorex::RunSheet(withMagic.data(), withMagic.size());
  return 0;
}
