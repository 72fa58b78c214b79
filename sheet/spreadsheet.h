// Spreadsheet: one open sheet's contents, the sheet model. It owns its four tables (cells,
// column widths, overflow spans, format ranges), the index of its formula positions and its
// history, and holds its used extent, its file name and its flags. It draws nothing and waits
// for no key: its operations return results, its long operations tell their progress to the
// sheet's observer (sheet/sheet_observer.h), and errors met along the way go to the
// ShowErrorAndWait its caller passes. The window that shows a sheet (layout, drawing, cursor,
// block mark, the questions commands ask) is app/sheet_window.h, built on this class.
//
// A sheet is built in two steps: the object is made, then Init constructs its contents. Done
// followed by Init (or a load) rebuilds the contents in place; the observer and the history
// survive it. The operations are split by concept over several files:
//   spreadsheet.cc   Init/Done, column widths, the cell texts the grid and the printer show
//   cell_storage.cc  storing and deleting cells, cell entry, formats, the used extent, the
//                    overflow spans
//   block_copy.cc    copying cells from a sheet, one position or a whole block
//   recalc.cc        recalculation of every formula in row order
//   recalc_changes.cc  the same pass computing only what changed, with the dependency index
//   sheet_io.cc      the messages of a file read's and write's outcomes
//   column_row_ops.cc  the column and row operations, width changes
//   line_rebuild.cc    moving everything for a column or row insertion or deletion
//   undo_redo.cc       the exchange of the history's steps (sheet/history.h), Zap
// The tables are the sheet's own: callers read them and change them through the storage
// operations, which keep the spans, the extent and the formula index right. None of the
// storage operations sets `changed` or recalculates; their callers do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/byte_sink.h"
#include "base/colour_entry.h"
#include "base/file_format.h"
#include "base/real.h"
#include "base/safe_file.h"
#include "base/show_error.h"
#include "cells/cell.h"
#include "cells/cell_format.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/line_shift.h"
#include "cells/overflow_table.h"
#include "cells/text_buffer.h"
#include "cells/width_table.h"
#include "formula/compiled_formulas.h"
#include "formula/syntax_error.h"
#include "sheet/block_sort.h"
#include "sheet/dependency_index.h"
#include "sheet/formula_index.h"
#include "sheet/history.h"
#include "sheet/sheet_io.h"
#include "sheet/sheet_observer.h"

namespace quorex {

class ObjectStream;

// The limits every sheet is made with.
inline constexpr uint16_t SheetMaxColumn = 65535;
inline constexpr uint16_t SheetMaxRow = 65535;
inline constexpr uint8_t SheetMaxDecimals = 8;
inline constexpr uint8_t SheetDefaultWidth = 10;

// The progress message of a column or row insertion or deletion.
std::string_view LineProgressText(const LineShift& shift);

class Spreadsheet {
 public:
  Spreadsheet() = default;
  // Releases the contents when Init succeeded and Done was not called.
  ~Spreadsheet();
  Spreadsheet(const Spreadsheet&) = delete;
  Spreadsheet& operator=(const Spreadsheet&) = delete;

  // ---- Construction (spreadsheet.cc) ----

  // Constructs the contents: the four tables (the cell table sized from cellCountHint, the
  // number of cells a file declares, 0 for a new sheet), lastUsed at (1, 1), no file name,
  // all flags off. Every caller passes 65535, 65535, 8 and 10 for the limits. Returns false
  // when memory ran out, with nothing allocated.
  bool Init(uint32_t cellCountHint, uint16_t maxColumn, uint16_t maxRow, uint8_t maxDecimals,
            uint8_t defaultWidth);
  // Init with the standard limits.
  bool Init(uint32_t cellCountHint = 0) {
    return Init(cellCountHint, SheetMaxColumn, SheetMaxRow, SheetMaxDecimals, SheetDefaultWidth);
  }
  // Releases the tables (and every cell) and the formula index. Safe to call on a sheet that
  // holds no contents.
  void Done();
  // True between a successful Init and Done.
  bool initialised() const { return initialised_; }

  // Who is told of the progress of long operations and of the results a shown recalculation
  // computes; the quiet observer (nobody) until one is set. Not owned: it must outlive the
  // sheet or be set back.
  void SetObserver(SheetObserver& observer) { observer_ = &observer; }

  // Sets `changed`, and tells the history whether the present state is the one on disk (not
  // changed) or not. Inside an open history step the history is left alone for true.
  void MarkChanged(bool flag);

  // Width of a column: its width-table entry, or defaultWidth when it has none.
  uint8_t ColumnWidth(uint16_t column) const;

  // One position as the grid and the printer show it: its text, exactly ColumnWidth(pos.col)
  // characters wide, the colour entry of what it shows, and whether that is an error value.
  struct ShownCell {
    std::string text;
    ColourEntry colour = ColourEntry::Normal;
    bool error = false;
  };
  ShownCell ShowCell(CellPos pos) const;
  // The text alone, as the printer writes it.
  std::string CellText(CellPos pos) const { return ShowCell(pos).text; }

  // Brings the formula cells' overflow spans up to date after formulaDisplay changed (a
  // formula's text is usually wider or narrower than its value). Stops at the first span that
  // cannot be stored (memory).
  void RefreshFormulaSpans();

  // ---- Storage (cell_storage.cc) ----

  // The tables, to read. Every change goes through the operations below, which keep the
  // spans, the extent and the formula index in step with the cells.
  const CellTable& cells() const { return cells_; }
  const OverflowTable& overflow() const { return overflow_; }
  const WidthTable& widths() const { return widths_; }
  const FormatTable& formats() const { return formats_; }

  // Creates a cell of `kind` (1 number, 2 label, 3 formula, 4 repeat: fill character is the
  // text's second character) at pos and enters it: lastUsed grows, the overflow spans are
  // brought up to date. A position holds one cell: the caller deletes the old one first.
  // False when memory ran out or kind is not 1 to 4; the sheet is then exactly as before.
  bool StoreCell(CellKind kind, CellPos pos, bool error, Real value, const TextBuffer& text);
  // Removes and destroys the cell at pos; `deleted` tells whether there was one. A text to
  // the left that stopped at the cell may run on into its position afterwards.
  void DeleteCell(CellPos pos, bool& deleted);
  // Deletes every cell inside the block, with "Deleting block" as the progress meanwhile;
  // `deleted` is true when at least one cell was deleted.
  void DeleteBlock(const Block& block, bool& deleted);
  // Brings lastUsed down after cells were removed. pos is an upper bound of the columns and
  // rows that may still hold cells (pass lastUsed to recompute both from all cells).
  void UpdateExtent(CellPos pos);
  // Computes the overflow spans of every cell (after a load) and the formula index. A cell
  // whose span cannot be stored is dropped and the rebuild stops. Without `formulas` the
  // formula cells get no span: for a recalculation right after, which sets theirs.
  void RebuildOverflow(bool formulas = true);

  // What EnterText did.
  struct EntryResult {
    SyntaxError error = SyntaxError::None;  // not None: the text does not parse, nothing changed
    uint16_t errorPosition = 1;             // when it does not parse: where it stopped, from 1
    bool changed = false;                   // the sheet changed

    bool parsed() const { return error == SyntaxError::None; }
    // The message the caller shows when the text does not parse.
    std::string_view message() const { return SyntaxErrorMessage(error); }
  };
  // Cell entry's store: classifies and evaluates the text with this sheet's cells and limits
  // (formula/formula_parser.h; a text that does not parse comes back with its error, which
  // this shows nowhere) and, when it parses, replaces the cell at pos by a new cell of the parsed
  // kind. When the new cell cannot be stored (memory), the old one is stored again, so that an
  // entry never loses the cell it was meant to replace; `changed` is then false, unless putting it
  // back failed as well and the position was left empty.
  EntryResult EnterText(CellPos pos, TextBuffer& text);

  // Gives every position of the block the format (the format table cuts older ranges back)
  // and brings the spans of the block's cells up to date, since a format changes how wide a
  // number's text is; a neighbour's text running over an empty position of the block is left
  // alone. False only when memory ran out with the table as it was; a store that ran out
  // part-way (it may have left the block cleared of its older formats) counts as done.
  bool SetFormat(const Block& block, CellFormat format);
  // Takes every format off the block's positions (ranges reaching outside it keep their
  // outside parts) and brings the spans up to date. Returns as SetFormat does.
  bool ClearFormats(const Block& block);

  // ---- Copying cells (block_copy.cc) ----

  // What CopyCellFrom did.
  enum class CopyResult {
    Nothing,      // neither position held a cell
    Emptied,      // only the destination held one, and it is gone
    Stored,       // the copy is in place
    OutOfMemory,  // see CopyCellFrom
  };
  // Copies the cell at `from` of `source` (this sheet or another) onto `to` of this sheet:
  // the source cell is read first into `contents`, a scratch the caller may keep from one
  // call to the next (so a cell copied onto itself is kept), then `to` is emptied and, when
  // there was a source cell, given a copy of it. A formula's references are shifted by the
  // distance from `from` to `to` with the source's limits (formula/reference_shift.h), its
  // columns unless columnsLiterally and its rows unless rowsLiterally, before it is stored.
  // OutOfMemory when the source could not be read (nothing changed) or when the shifted text
  // or the copy could not be made: `to` is then left empty, as a failed store leaves it, and
  // never holds a half-shifted formula.
  CopyResult CopyCellFrom(const Spreadsheet& source, CellPos from, CellPos to,
                          bool columnsLiterally, bool rowsLiterally, CellContents& contents);

  // Block Copy's walk: copies the block `from` of `source` (this sheet or another) so that its
  // top-left cell lands on `to` of this sheet, position by position, row by row and each row
  // from left to right, as CopyCellFrom does (references shifted unless copied literally);
  // positions whose destination lies past this sheet's last column or row are skipped. Each
  // source cell is read just before its destination is written, so where the two overlap in
  // one sheet a cell already written is read again as a source. Returns whether anything
  // changed. Lack of memory stops the walk ("Out of memory" has been shown by the allocation
  // path): the cells copied so far stay, and the position being copied is left as
  // CopyCellFrom leaves it. The caller brings lastUsed down (UpdateExtent), draws and marks
  // the sheet changed.
  bool CopyCells(const Spreadsheet& source, const Block& from, CellPos to, bool columnsLiterally,
                 bool rowsLiterally);

  // ---- The tables as a file sees them ----

  // The tables a file reader fills right after Init (cells filed directly, one per position
  // inside the limits, then RebuildOverflow and Recalc) and a file writer walks. Only the
  // native file's reader and writer (io/native_file.h) use them so; every other change goes
  // through the operations above.
  struct FileTables {
    WidthTable& widths;
    FormatTable& formats;
    CellTable& cells;
  };
  FileTables TablesForFile() { return {widths_, formats_, cells_}; }

  // Sets a column's width while a reader fills the sheet (before the spans are rebuilt):
  // no history step, no drawing, no change mark. Widths outside 3 to 74 and the default width
  // are left alone. False when memory ran out.
  bool LoadColumnWidth(uint16_t column, uint8_t width);
  // ---- Sorting (block_sort.cc) ----

  // Sorts the rows of the block by the cells of keyColumn (inside the block), stably, as
  // SortsBefore orders them (sheet/block_sort.h). Only the block's used rows take part (up to
  // lastUsed's row). Each row moves whole within the block: its cells and the formats of its
  // positions; a moved formula's references move with it by the rows it moved, as a block
  // copy shifts them; formulas elsewhere are left as they are. One step of the history, drawn
  // as the grid. lastUsed follows; nothing is drawn or recalculated. Unchanged when fewer
  // than two rows are used or they are in order; NoMemory leaves the sheet as it was.
  SortResult SortRows(const Block& block, uint16_t keyColumn, SortOrder order);

  // ---- Recalculation (recalc.cc) ----

  // Evaluates every formula once, rows outer and columns inner, each seeing the results
  // computed earlier in this pass, and refreshes its overflow span. With display true every
  // recomputed cell the observer shows is told to it (sheet/sheet_observer.h), and
  // RecalcShown at the end, so that its window redraws them. A formula whose text no longer
  // parses becomes an error value; the first such formula of the pass has its syntax error's
  // message given to showError at once (which waits for the user before the pass goes on),
  // the others none. Shows "Recalculating cell values" as the progress meanwhile. False when
  // some formula's span could not be stored (memory): that formula then shows its result in
  // its own column only.
  // The results, spans, redraws and messages are those of a pass over every formula; the
  // work is only that of the formulas whose inputs changed since the last pass (the
  // dependency index, sheet/recalc_changes.cc), or of every formula when the index cannot be
  // had or trusted.
  bool Recalc(bool display, ShowErrorAndWait showError);
  // The pass over every formula, as Recalc gives it, whatever changed: for the tests and the
  // measurements that compare the two.
  bool RecalcEverything(bool display, ShowErrorAndWait showError);
  // Bytes the dependency index and the recalculation's lists hold, for the measurements.
  std::size_t DependencyBytes() const;

  // ---- Column and row operations (column_row_ops.cc) ----

  // What InsertLine and DeleteLine did.
  enum class LineResult {
    Done,           // moved and rebuilt
    NothingToMove,  // a row past the last used row: nothing changed
    LastLineInUse,  // an insert while the last column (row) holds a cell: nothing changed
    OutOfMemory,    // "Out of memory" has been shown; the sheet is exactly as before
  };
  // Inserts an empty column (row) before `line`, or deletes column (row) `line`, on the given
  // axis: every cell, width entry and format range beyond it moves one column (row), every
  // formula of the sheet keeps naming the same data (formula/reference_shift.h; a reference
  // into a deleted line becomes the off-sheet text, which makes its formula an error value
  // with a syntax message at the recalculation), and the tables, the spans and every formula
  // result are rebuilt in memory, the new state built beside the old one. Then the sheet is
  // changed and has autoCalc and formulaDisplay off. A row past the last used row changes
  // nothing. `cursor` is where the caller's cursor stands: the history step's first changed
  // cell is the line's in its row (column). The recalculation's syntax message goes to
  // showError. While the rebuild works, the progress says "Inserting column", "Deleting
  // column", "Inserting row" or "Deleting row" (LineProgressText).
  LineResult InsertLine(LineAxis axis, uint16_t line, CellPos cursor, ShowErrorAndWait showError);
  LineResult DeleteLine(LineAxis axis, uint16_t line, CellPos cursor, ShowErrorAndWait showError);
  // Gives a column the width (3 to gridWidth; the default width removes its entry), rebuilds
  // the spans and marks the sheet changed, as one history step whose first changed cell is
  // (column, cursorRow). False when memory ran out: the old width and spans stay.
  bool SetColumnWidth(uint16_t column, uint8_t width, uint16_t cursorRow);

  // ---- Undo, redo and Zap (undo_redo.cc; the history: sheet/history.h) ----

  // The sheet's history. Commands open a step on it (ChangeStep) around their change; Init,
  // Done and the rebuilds leave it alone.
  SheetHistory& history() { return history_; }
  const SheetHistory& history() const { return history_; }
  // Undoes the last done step (redoes the first undone one): puts back exactly what the step
  // changed (cells with their values, formats, widths, lastUsed, the spans, and for a column
  // or row operation or Zap every table with autoCalc and formulaDisplay) and sets changed
  // unless the sheet is back in the state last saved. Returns the step, whose focus and
  // drawing tell the window what to show (it recalculates when autoCalc is on); null, with
  // nothing done, when there is no such step or memory for it ran out (the allocation path
  // has then reported it: an undo or redo is all or nothing, spans included).
  const HistoryStep* UndoStep();
  const HistoryStep* RedoStep();
  // Empties the sheet in place, keeping its file name and history: every table made anew
  // (the old ones go to an open step of the history), lastUsed at (1, 1), autoCalc and
  // formulaDisplay off. Leaves `changed` to the caller. False, with the sheet as it was, when
  // memory ran out.
  bool Zap();

  // ---- Fields ----

  uint16_t maxRow = SheetMaxRow;
  uint16_t maxColumn = SheetMaxColumn;
  uint8_t maxDecimals = SheetMaxDecimals;
  uint8_t gridWidth = 74;  // 80 - rowNumberWidth: the widest a column may be
  uint8_t defaultWidth = SheetDefaultWidth;
  uint8_t rowNumberWidth = 6;  // digits of maxRow plus 1
  uint8_t columnLetters = 4;   // letters in the name of maxColumn
  bool changed = false;
  CellPos lastUsed{1, 1};  // largest column and largest row holding a cell; (1, 1) if none
  std::string fileName;    // as the user gave it (a POSIX path); empty when none
  FileFormat fileFormat = FileFormat::Native;  // the format fileName was read in: F2 writes it
  bool valuesOnlyAgreed = false;  // the user agreed once to a save that keeps values only
  bool formulaDisplay = false;
  bool autoCalc = false;
  // False for a sheet whose cells are never shown (the tool's CSV output): a load and the
  // passes without display then work out no overflow spans, which stay empty. Not touched by
  // Init; set before the load.
  bool keepsSpans = true;
  // False for a sheet whose formulas are computed once (the tool's output): its passes
  // parse and evaluate each formula text without making a compiled form, which only pays for
  // itself from the second pass on. The results are the same. Not touched by Init; set
  // before the load.
  void SetCompilesFormulas(bool on) { compiled_.enabled = on; }

 private:
  // Tests reach the tables directly to build states the operations never make
  // (sheet/test_spreadsheet_peer.h).
  friend class SpreadsheetTestPeer;

  // Chains of the overflow table. Its spans are filed by row and the table never grows, so it
  // gets enough chains that the rows of a large sheet rarely share one: every recalculated
  // formula and every drawn empty position looks its row's chain through.
  static constexpr uint16_t OverflowChains = 8192;

  // OverflowOf, told for most numbers without making their texts.
  uint16_t SpanOf(const Cell* cell) const;
  // Records the span of every cell in the (empty) overflow table, in the table's order, the
  // formulas' only when `formulas` (a recalculation that follows sets them). The first cell
  // whose span could not be stored (memory), or null when all were.
  Cell* AddAllSpans(bool formulas);
  // Works out the spans of the cells at the listed positions (none of which has a span filed)
  // and stores those that run over; false when one could not be stored (memory).
  bool RespanCells(const KeyList& positions);
  // The rebuild of InsertLine and DeleteLine: moves and rebuilds everything as they say, or,
  // when memory runs out anywhere, puts back exactly what was there and returns false.
  bool MoveLines(const LineShift& shift, ShowErrorAndWait showError);
  // InsertLine's and DeleteLine's work once they took the line: MoveLines as one history step
  // (focus: the step's first changed cell) with its progress message, then the sheet changed.
  LineResult MoveAndFinish(const LineShift& shift, CellPos focus, ShowErrorAndWait showError);

  // Brings the spans of the cells inside the block up to date.
  void RefreshSpans(const Block& block);
  // DeleteCell's work without destroying the cell: takes it out of the table with its span,
  // lets a text to the left run on, and hands it over (null when there was none).
  Owned<Cell> UnfileCell(CellPos pos);
  // StoreCell's work for a cell already made: lists a formula, files the cell, grows
  // lastUsed and brings the spans up to date. allOrNothing: false (the cell given back) when
  // memory ran out, with the sheet as before; otherwise the cell is filed in any case, a
  // span or index entry it could not get left out (the text then shows in its own column).
  bool FileCell(Owned<Cell>& owned, bool allOrNothing);
  // Exchanges a step's contents with the sheet's: tables, then cell images (in reverse order
  // for an undo), then lastUsed. All or nothing: false, with the sheet and the step as they
  // were, when the room for the spans and index entries it needs could not be had.
  bool ExchangeStep(HistoryStep& step, bool undo);
  // Whether the cell may run over into the columns to its right with the present tables (a
  // number that surely fits its column cannot).
  bool MayOverflow(const Cell* cell) const;
  // At most how many spans the exchange of the step's cell images adds, after a refresh of
  // every span (refreshAll) or of those in `refreshed` with the tables now in the sheet.
  std::size_t SpansToAdd(HistoryStep& step, bool refreshAll, const Block* refreshed) const;
  // Exchanges the cell at the image's position with the image's.
  void ExchangeCell(CellImage& image);
  // A formula cell came back from the history with the form it left with: the form is
  // resolved against the table and its reads listed again, unless the next pass goes over
  // every formula anyway.
  void NoteRestoredForm(FormulaCell& formula);
  // Exchanges the whole tables and flags (moving the cells by the line shift first).
  void ExchangeTables(TablesImage& image, bool undo);
  // The overflow width of a cell with this sheet's tables and flags.
  uint16_t OverflowOf(const Cell* cell) const;
  // Evaluates one formula cell, stores its result, refreshes its span and, with display,
  // redraws it and the window's positions to its right. A text that does not parse has its
  // message given to showError, unless one was given this pass. False when the span could
  // not be stored (nothing redrawn). record, when given, is the cell's index entry: a result
  // as wide as its recorded width keeps the recorded span, and a span set anew is recorded
  // there.
  bool RecalcCell(Cell* cell, bool display, ShowErrorAndWait showError,
                  FormulaIndex::Entry* record = nullptr);
  // RecalcCell's part after the new result: the span and the redraw (spanStands: the recorded
  // span is still the one the result gets).
  bool RefreshCell(FormulaCell* formula, bool display, FormulaIndex::Entry* record,
                   bool spanStands);
  // A mark that changes with every change of the cells, column widths, formats or spans:
  // while it stays the same, a span set for a display width is still the one that width
  // gets.
  uint64_t LayoutMark() const;
  // Lists every formula cell of the table in the index; false (and the index marked
  // incomplete) when memory ran out.
  bool RebuildFormulaIndex();

  // ---- Recalculation after a change (recalc_changes.cc) ----

  // A writer put a cell at pos or took one away: the formulas reading pos are to be computed
  // at the next pass, and their references to pos resolved again.
  void NoteWritten(CellPos pos) {
    if (!fullPassNeeded_ && !written_.Push(FormulaIndex::KeyOf(pos))) fullPassNeeded_ = true;
  }
  // Whether the next pass may compute only what changed: the index and the lists are right
  // (or can be built), and the spans are those of the layout the last pass saw.
  bool ChangesTracked() const;
  // A column or row operation moved the cells (and `moves` the formulas' texts and forms):
  // the dependency index and the lists follow them, and the formulas whose results the move
  // may change (those that read the deleted line, a block that lost, gained or reshaped a
  // line, a text left without a form) are marked for the next pass.
  void ShiftDependencies(const LineShift& shift, FormulaMoves& moves);
  // The tables were replaced as a whole (a load, Zap, a column or row operation, its undo):
  // the next pass goes over every formula and the dependency index is built again after it.
  void ForgetDependencies();
  // Lists every formula's reads in the dependency index (the formulas without a form are
  // marked for the next pass, which makes their forms). False when memory ran out: the next
  // pass then goes over every formula.
  bool BuildDependencies();
  // Adds the reads of the formula at key to the index (from its form; a formula whose reads
  // are not known is computed at every pass). False when memory ran out.
  bool RecordReads(uint32_t key, const FormulaCell& formula);
  // Resolves again the references of the form of the formula at key, if it has one.
  void ResolveFormulaAt(uint32_t key);
  // The pass over the formulas whose inputs changed (Recalc's contract), the index built.
  bool RecalcChanges(bool display, ShowErrorAndWait showError);
  // What a pass over every formula has redrawn with display: through the observer, every
  // formula of the shown rows from its column (or the shown left edge, when its span runs in)
  // to the right edge.
  void DrawFormulaRows();

  CellTable cells_;  // the cells, owned; not Valid before Init and after Done
  OverflowTable overflow_;
  WidthTable widths_;
  FormatTable formats_;
  // Positions of the formula cells in row-major order (a superset: entries whose cell is no
  // longer a formula are dropped by the next recalculation). Every formula cell that enters
  // the sheet through StoreCell or RebuildOverflow is listed.
  FormulaIndex formulaIndex_;

  // Undo and redo; not touched by Init or Done.
  SheetHistory history_;

  bool initialised_ = false;
  // Told of progress and of the results a shown recalculation computes; never null.
  SheetObserver* observer_ = &QuietObserver();
  // True once a formula of the current recalculation pass has shown its syntax message.
  bool syntaxShown_ = false;
  // False after the formula index could not be built (memory): recalculation then scans the
  // whole used area instead.
  bool formulaIndexComplete_ = true;
  // What the compiled forms of the formula cells share (the forms live in the cells).
  CompiledFormulas compiled_;

  // Which formulas read which positions (built lazily after a full pass, kept right by every
  // writer through NoteWritten, forgotten with the tables), and the recalculation's lists of
  // row-major keys: positions written since the last pass, formulas the last pass left
  // unsettled (they read a result that changed after they were computed), formulas computed at
  // every pass (their reads are not known), and the formulas whose results the last full pass
  // changed (for the unsettled ones to be found once the index is built).
  DependencyIndex dependencies_;
  bool dependenciesBuilt_ = false;
  std::size_t builtReadings_ = 0;  // cell and block readings right after the last build
  KeyList written_;
  KeyList unsettled_;
  KeyList always_;
  KeyList changedByPass_;
  KeyList work_;  // the pass's heap of formulas still to compute
  // True while the next pass must go over every formula: no pass yet since the tables were
  // made, or a list or the index could not be kept (memory).
  bool fullPassNeeded_ = true;
  // Set by the tests for a sheet that is to go over every formula at every pass (the
  // reference the incremental passes are compared with).
  bool fullPassesOnly_ = false;
  // The column widths' and formats' change counts and formulaDisplay as the last pass left
  // them: a pass sets every formula's span for them, so after a change of either made around
  // the storage operations the next pass goes over every formula.
  uint64_t layoutAtPass_ = 0;
  bool formulaDisplayAtPass_ = false;
  uint64_t LayoutStamp() const { return widths_.Changes() + formats_.Changes(); }
  // Set by RecalcCell: whether the result it stored differs from the cell's old one.
  bool resultChanged_ = false;
};

}  // namespace quorex
