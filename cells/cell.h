// The cell kinds: Cell (which is also the empty cell), ValueCell, TextCell, FormulaCell and
// RepeatCell, and the one shared empty cell.
//
// A cell is a heap object (made through the allocation path, owned by one CellTable while it
// is stored) that knows its own position and answers the fifteen operations the grid, the
// recalculation, the formula engine, the block copy and the file code use; none of them
// looks at the kind. A text or formula cell owns its TextBuffer. Positions without a cell are
// answered by sharedEmptyCell (position (0, 0)), never by null; callers test for a cell by
// comparing a pointer with it.
//
// Colours are entries of the colour set (ColourEntry: Normal, Number, Text, FormulaText,
// Repeat); the grid turns them into attributes. Column widths come from the WidthTable
// (its ColumnWidth: the column's entry, or the default width).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/colour_entry.h"
#include "base/memory.h"
#include "base/real.h"
#include "cells/cell_format.h"
#include "cells/cell_pos.h"
#include "cells/hash_table.h"
#include "cells/keyed_table.h"
#include "cells/real10.h"
#include "cells/text_buffer.h"

namespace quorex {

class CellTable;
class FormatTable;
class ObjectStream;
class OverflowTable;
class WidthTable;

enum class CellKind : uint8_t { Empty = 0, Value = 1, Text = 2, Formula = 3, Repeat = 4 };

// What one grid column of a cell shows: the text (at most the column's width), the prefix
// to put in front of it (" $ " or empty), and the ColourSet entry to draw it in.
struct CellDisplay {
  std::string text;
  std::string prefix;
  ColourEntry colour = ColourEntry::Normal;
};

// The base of every kind; an object of this class itself is the empty cell. Cells are made
// by the million: their memory comes from the small-block pool (PoolObject).
class Cell : public PoolObject, private HashNode {
 public:
  constexpr explicit Cell(CellPos pos = {}) : pos(pos) {}
  ~Cell() override = default;
  std::size_t PoolSize() const noexcept override { return sizeof(Cell); }
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  // The kind code (0 empty, 1 value, 2 text, 3 formula, 4 repeat).
  virtual CellKind Kind() const;
  // True when formulas may take the cell as a number (empty, value, formula).
  virtual bool HasValue() const;
  // "Empty", "Value", "Text", "Formula" or "Repeat".
  virtual std::string_view TypeName() const;
  // The format the cell is shown with: its range's format in `formats`, else its kind's
  // default.
  virtual CellFormat Format(const FormatTable& formats, bool showFormulas) const;
  // Characters of the full display text.
  virtual uint16_t TextWidth(const FormatTable& formats, bool showFormulas) const;
  // Columns to the right of its own that the display runs into (0 when it fits), stopping
  // before the first column that holds a cell and never entering column maxCol. Every kind
  // but the repeat cell runs its TextWidth over the columns (the empty cell's 0 runs into
  // none).
  virtual uint16_t OverflowColumns(const CellTable& cells, const FormatTable& formats,
                                   const WidthTable& widths, CellPos lastUsed, uint16_t maxCol,
                                   bool showFormulas) const;
  virtual bool IsFormula() const;
  // True when the value is an error value.
  virtual bool HasError() const;
  // The value (0 for the kinds without one).
  virtual Real Value() const;
  // Index in the display text of the first character shown in column col (1 for the
  // cell's own column).
  virtual uint16_t OverflowStart(const FormatTable& formats, const WidthTable& widths, uint16_t col,
                                 bool showFormulas) const;
  // Fills the editor's text with what re-creates the cell when entered again (numbers
  // with `decimals` decimals). A failed allocation leaves the text as TextBuffer leaves it.
  virtual void EditText(int decimals, TextBuffer& editorText) const;
  // The window's contents line: a formula cell shows its other face (text while the grid
  // shows values, value while it shows texts). `screenColumns` is the screen's width.
  virtual FixedText ContentsText(int decimals, bool showFormulas, int screenColumns) const;
  // What the grid column at drawnPos shows of this cell, from character `start` of its
  // display (1 for its own column), at most `width` characters; a number's " $ " prefix only
  // in its own column. The empty cell shows the part of an overflowing neighbour's text that
  // runs over drawnPos.
  virtual CellDisplay DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                                  const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                                  uint16_t start, uint8_t width) const;
  // The text a block copy hands on to the new cell, put into buffer (left untouched by the
  // kinds without a text). A failed allocation is not reported.
  virtual TextBuffer& CopyText(TextBuffer& buffer) const;

  // The cell's position; changed in place only by the column and row operations.
  CellPos pos;

 private:
  // The cell table files cells by their own link (the HashNode base), through its KeyedTable.
  friend class CellTable;
  template <class Entry, class Key, class Rules, NodeLayout Layout>
  friend class KeyedTable;
  // Asks the memory system for the cell's own heap data (its text) ahead of its use.
  virtual void PrefetchData() const {}

  // True while the cell is filed in a CellTable (its link is then in use).
  bool filed = false;
};

// The empty cell is the base class itself.
using EmptyCell = Cell;

// The one empty cell of the program, at (0, 0); never stored, never destroyed by a caller.
extern Cell* const sharedEmptyCell;

// The columns to the right of pos that a display of `textWidth` characters runs into: the
// overflow rule of every kind but the repeat cell, cut short before the first column that
// holds a cell and never entering column maxCol. Serves OverflowColumns and recalculation,
// which knows a result's width without making its text.
uint16_t TextOverflowColumns(CellPos pos, int32_t textWidth, const CellTable& cells,
                             const WidthTable& widths, uint16_t maxCol);

class ValueCell final : public Cell {
 public:
  std::size_t PoolSize() const noexcept override { return sizeof(ValueCell); }
  ValueCell(CellPos pos, bool error, Real value);
  // The stream form: pos, error flag, 10-byte value. A stored value that is not a finite
  // number loads as an error value. Null only when memory runs out (stream error 203).
  static Owned<Cell> Load(ObjectStream& stream);
  void Store(ObjectStream& stream) const;

  CellKind Kind() const override;
  std::string_view TypeName() const override;
  CellFormat Format(const FormatTable& formats, bool showFormulas) const override;
  uint16_t TextWidth(const FormatTable& formats, bool showFormulas) const override;
  bool HasError() const override { return error; }
  Real Value() const override { return value.Get(); }
  uint16_t OverflowStart(const FormatTable& formats, const WidthTable& widths, uint16_t col,
                         bool showFormulas) const override;
  void EditText(int decimals, TextBuffer& editorText) const override;
  FixedText ContentsText(int decimals, bool showFormulas, int screenColumns) const override;
  CellDisplay DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                          const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                          uint16_t start, uint8_t width) const override;

 private:
  bool error;
  PackedReal value;
};

class TextCell final : public Cell {
 public:
  std::size_t PoolSize() const noexcept override { return sizeof(TextCell); }
  // Takes the text over (it cannot fail).
  TextCell(CellPos pos, TextBuffer&& text);
  // A cell with a copy of source (the label with its prefix character); null when memory
  // runs out.
  static Owned<TextCell> Make(CellPos pos, const TextBuffer& source);
  // The stream form: pos, then the text. Null, with stream error 203, when the text's memory
  // cannot be had.
  static Owned<Cell> Load(ObjectStream& stream);
  void Store(ObjectStream& stream) const;

  CellKind Kind() const override;
  bool HasValue() const override;
  std::string_view TypeName() const override;
  CellFormat Format(const FormatTable& formats, bool showFormulas) const override;
  uint16_t TextWidth(const FormatTable& formats, bool showFormulas) const override;
  uint16_t OverflowStart(const FormatTable& formats, const WidthTable& widths, uint16_t col,
                         bool showFormulas) const override;
  void EditText(int decimals, TextBuffer& editorText) const override;
  FixedText ContentsText(int decimals, bool showFormulas, int screenColumns) const override;
  CellDisplay DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                          const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                          uint16_t start, uint8_t width) const override;
  TextBuffer& CopyText(TextBuffer& buffer) const override;
  // The label with its prefix character.
  const TextBuffer& Text() const { return text; }

 private:
  void PrefetchData() const override { __builtin_prefetch(text.View().data()); }

  TextBuffer text;
};

class FormulaCell final : public Cell {
 public:
  std::size_t PoolSize() const noexcept override { return sizeof(FormulaCell); }
  // Takes the text over (it cannot fail).
  FormulaCell(CellPos pos, bool error, Real value, TextBuffer&& text);
  // A cell with a copy of source (the formula without a leading "+"); null when memory runs
  // out.
  static Owned<FormulaCell> Make(CellPos pos, bool error, Real value, const TextBuffer& source);
  // The stream form: pos, then the text; the value starts at 0 without error. Null, with
  // stream error 203, when the text's memory cannot be had.
  static Owned<Cell> Load(ObjectStream& stream);
  void Store(ObjectStream& stream) const;

  // The formula text, for a writer to change in place (the reference shifting, the parser's
  // removal of a leading '+'). This is the one way to the text for writing, so it also throws
  // away the compiled form: whoever changes the text need not know of it.
  TextBuffer& FormulaText() {
    compiled.Reset();
    return text;
  }
  const TextBuffer& FormulaText() const { return text; }
  // Stores the result of an evaluation.
  void SetResult(bool error, Real value) {
    this->error = error;
    this->value.Set(value);
  }

  // The compiled form of the text (its layout is the formula engine's), empty when there is
  // none. Made by recalculation; gone with the cell and whenever the text may change.
  const SmallBlock& Compiled() const { return compiled; }
  SmallBlock& Compiled() { return compiled; }
  void SetCompiled(SmallBlock form) { compiled = std::move(form); }
  // Puts a new text and its compiled form (empty: none) in place of the cell's own, which are
  // handed back in the two: for a writer that made both beside the cell (the column and row
  // operations), and that can put the old ones back the same way.
  void ExchangeText(TextBuffer& newText, SmallBlock& form) {
    std::swap(text, newText);
    std::swap(compiled, form);
  }

  CellKind Kind() const override;
  std::string_view TypeName() const override;
  CellFormat Format(const FormatTable& formats, bool showFormulas) const override;
  uint16_t TextWidth(const FormatTable& formats, bool showFormulas) const override;
  bool IsFormula() const override;
  bool HasError() const override { return error; }
  Real Value() const override { return value.Get(); }
  uint16_t OverflowStart(const FormatTable& formats, const WidthTable& widths, uint16_t col,
                         bool showFormulas) const override;
  void EditText(int decimals, TextBuffer& editorText) const override;
  FixedText ContentsText(int decimals, bool showFormulas, int screenColumns) const override;
  CellDisplay DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                          const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                          uint16_t start, uint8_t width) const override;
  TextBuffer& CopyText(TextBuffer& buffer) const override;

 private:
  void PrefetchData() const override { __builtin_prefetch(text.View().data()); }

  bool error;
  PackedReal value;
  TextBuffer text;
  SmallBlock compiled;
};

class RepeatCell final : public Cell {
 public:
  std::size_t PoolSize() const noexcept override { return sizeof(RepeatCell); }
  RepeatCell(CellPos pos, char fill);
  // The stream form: pos, then the fill character.
  static Owned<Cell> Load(ObjectStream& stream);
  void Store(ObjectStream& stream) const;

  char Fill() const { return fill; }

  CellKind Kind() const override;
  bool HasValue() const override;
  std::string_view TypeName() const override;
  uint16_t TextWidth(const FormatTable& formats, bool showFormulas) const override;
  uint16_t OverflowColumns(const CellTable& cells, const FormatTable& formats,
                           const WidthTable& widths, CellPos lastUsed, uint16_t maxCol,
                           bool showFormulas) const override;
  void EditText(int decimals, TextBuffer& editorText) const override;
  FixedText ContentsText(int decimals, bool showFormulas, int screenColumns) const override;
  CellDisplay DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                          const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                          uint16_t start, uint8_t width) const override;
  TextBuffer& CopyText(TextBuffer& buffer) const override;

 private:
  char fill;
};

// What re-creates a cell when it is stored again (the sheet's StoreCell takes these): its
// kind, error flag, value and the text CopyText hands on.
struct CellContents {
  CellKind kind = CellKind::Empty;
  bool error = false;
  Real value = 0;
  TextBuffer text;
};

// Fills `contents` from the cell (of any kind, the empty cell too), emptying its text first so
// that one CellContents serves one cell after another. False when the kind has a text and it
// could not be copied (memory ran out): the contents must not be stored then.
bool CopyContents(const Cell& cell, CellContents& contents);

// The bytes of the stored cell object at the start of `bytes` (its type id included) when
// they are all there, it is of one of the four stored kinds and its text is not longer than a
// text may be; pos is then its position. 0 otherwise: what the bytes hold is then for the
// stream's GetObject to find out. Reads nothing but the bytes.
std::size_t StoredCellBytes(std::span<const uint8_t> bytes, CellPos& pos);

// Registers the four stored kinds with the object stream under the type ids 1000 (value),
// 1001 (text), 1002 (formula) and 1003 (repeat). Called once at start-up; calling it again
// changes nothing.
void RegisterCellKinds();

}  // namespace quorex
