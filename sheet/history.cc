// Invariants: ring_[head_ .. head_ + count_) (mod MaxSteps) holds the kept steps, oldest
// first; the first done_ of them are done, the rest undone. state_ is the state of the last
// done step (base_ when none is done); every step's state is larger than the one before it,
// and a state number is never given twice, so saved_ names one state at most. bytes_ is the
// sum of the kept steps' bytes.
#include "sheet/history.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "sheet/spreadsheet.h"

namespace quorex {

namespace {

// While it lives, a failed request calls no handler: the history's own requests are quiet.
class QuietAllocation {
 public:
  // The handler found is put back on destruction, so these objects may nest: an inner one finds
  // null and restores null.
  QuietAllocation() : previous_(SetAllocFailHandler(nullptr)) {}
  ~QuietAllocation() { SetAllocFailHandler(previous_); }
  QuietAllocation(const QuietAllocation&) = delete;
  QuietAllocation& operator=(const QuietAllocation&) = delete;

 private:
  AllocFailHandler previous_;
};

// A rough figure for what a table's chains and nodes take.
constexpr std::size_t NodeBytes = 32;

}  // namespace

Owned<TablesImage> MakeTablesImage(CellTable&& cells, std::optional<WidthTable>&& widths,
                                   FormatTable&& formats, OverflowTable&& overflow) {
  const QuietAllocation quiet;
  return MakeOwned<TablesImage>(std::move(cells), std::move(widths), std::move(formats),
                                std::move(overflow));
}

// Clear leaves the open step alone, so that goes separately; the ring goes last because Clear
// still reads the steps through it.
SheetHistory::~SheetHistory() {
  Destroy(open_);
  Clear();
  Release(ring_);
}

void SheetHistory::Clear() {
  for (uint32_t i = 0; i < count_; ++i) Destroy(At(i));
  count_ = 0;
  done_ = 0;
  head_ = 0;
  bytes_ = 0;
  // A fresh number makes AtSaved false until the next MarkSaved: from state 1, saved as 1, the
  // history goes to state 2 with base 2. The ring, an open step and the nesting depth stay as they
  // are.
  state_ = nextState_++;
  base_ = state_;
  assert(Sound());
}

bool SheetHistory::Sound() const {
  if (done_ > count_ || count_ > MaxSteps || head_ >= MaxSteps) return false;
  if (count_ > 0 && ring_ == nullptr) return false;
  if (open_ != nullptr && depth_ == 0) return false;
  std::size_t bytes = 0;
  // Starting from base_ makes the first step's state subject to the same strict increase as the
  // later ones.
  uint32_t previous = base_;
  for (uint32_t i = 0; i < count_; ++i) {
    const HistoryStep* step = At(i);
    if (step == nullptr || step->Empty() || step->state <= previous) return false;
    if (step->count > 1 && (step->more == nullptr || step->count - 1 > step->moreCapacity)) {
      return false;
    }
    previous = step->state;
    bytes += step->bytes;
  }
  return bytes == bytes_ && previous < nextState_ &&
         state_ == (done_ > 0 ? At(done_ - 1)->state : base_);
}

void SheetHistory::Begin(StepDrawing drawing, CellPos focus, CellPos lastUsed) {
  // The depth is counted even if opening fails below, so the matching End calls still balance and
  // a nested Begin does not try to open a step again.
  if (depth_++ > 0) return;
  failed_ = false;
  const QuietAllocation quiet;
  if (ring_ == nullptr) {
    // The slots are left unset; only those of the count_ kept steps are ever read. The ring
    // outlives Clear and is asked for again only if this request failed.
    ring_ = static_cast<HistoryStep**>(Allocate(MaxSteps * sizeof(HistoryStep*)));
    if (ring_ == nullptr) {
      Fail();
      return;
    }
  }
  open_ = New<HistoryStep>();
  if (open_ == nullptr) {
    Fail();
    return;
  }
  open_->drawing = drawing;
  open_->focus = focus;
  open_->lastUsed = lastUsed;
  open_->bytes = sizeof(HistoryStep);
}

void SheetHistory::End(bool nothingChanged) {
  if (depth_ == 0 || --depth_ > 0) return;
  // From here the step belongs to this function alone: it is either destroyed or put into the
  // ring.
  HistoryStep* step = std::exchange(open_, nullptr);
  if (step == nullptr) return;  // given up: the history is already empty
  if (step->Empty()) {
    Destroy(step);
    return;
  }
  if (nothingChanged) {
    // Read before Destroy, which frees the step.
    const bool tookCells = step->count > 0;
    Destroy(step);
    if (tookCells) Clear();
    return;
  }
  // The cursor goes to the first changed cell, rows outer and columns inner.
  for (uint32_t i = 0; i < step->count; ++i) {
    const CellPos pos = step->Image(i).pos;
    if (i == 0 || pos.row < step->focus.row ||
        (pos.row == step->focus.row && pos.col < step->focus.col)) {
      step->focus = pos;
    }
  }
  // The undone steps go first, so that they free their room before any done step has to be dropped
  // for the bounds, and so that the new step follows directly on the present state.
  DropRedo();
  while (count_ > 0 && (count_ >= MaxSteps || bytes_ + step->bytes > MaxBytes)) DropOldest();
  step->state = nextState_++;
  // The loop above has left count_ below MaxSteps; with a full ring this slot would wrap round to
  // the oldest step.
  At(count_) = step;
  ++count_;
  done_ = count_;
  bytes_ += step->bytes;
  state_ = step->state;
  assert(Sound());
}

void SheetHistory::KeepCell(CellPos pos, Owned<Cell> cell) {
  if (open_ == nullptr) return;
  HistoryStep& step = *open_;
  // Only the first of a run of changes at one position matters: it holds what was there.
  if (step.count > 0 && step.Image(step.count - 1).pos == pos) return;
  if (step.count > 0 && step.count - 1 == step.moreCapacity) {
    // The first image needs no block. Room then goes 16, 32, 64: at 17 images, for instance, 16
    // more are asked for, and 33 less the inline one is 32.
    ReserveCells(std::max<std::size_t>(16, step.moreCapacity));
    // A failed reservation has destroyed the step, so `step` must not be touched again.
    if (open_ == nullptr) return;
  }
  const std::size_t bytes = step.bytes + CellBytes(cell.get());
  if (bytes > MaxBytes) {
    Fail();
    return;
  }
  // The sum was checked against MaxBytes, 64 MiB, so it fits 32 bits.
  step.bytes = static_cast<uint32_t>(bytes);
  // The cell is released only once nothing can fail; on the earlier returns it is still owned here
  // and destroyed with the parameter.
  step.Image(step.count++) = CellImage{pos, cell.release()};
}

void SheetHistory::ReserveCells(std::size_t more) {
  if (open_ == nullptr) return;
  HistoryStep& step = *open_;
  const std::size_t needed = std::size_t{step.count} + more;  // `first` and more[0 ..]
  if (needed <= std::size_t{step.moreCapacity} + 1) return;
  const std::size_t capacity = needed - 1;
  // Only the added room is charged, since the step's bytes already include the old capacity.
  const std::size_t bytes = step.bytes + (capacity - step.moreCapacity) * sizeof(CellImage);
  if (bytes > MaxBytes) {
    Fail();
    return;
  }
  CellImage* grown;
  {
    const QuietAllocation quiet;
    grown = static_cast<CellImage*>(Allocate(capacity * sizeof(CellImage)));
  }
  if (grown == nullptr) {
    Fail();
    return;
  }
  // The images are moved as plain bytes: ownership of the cells goes with the pointers, and the
  // old block is released without destroying them.
  if (step.count > 1) std::memcpy(grown, step.more, (step.count - 1) * sizeof(CellImage));
  Release(step.more);
  step.more = grown;
  step.moreCapacity = static_cast<uint32_t>(capacity);
  step.bytes = static_cast<uint32_t>(bytes);
}

void SheetHistory::KeepFormats(const FormatTable& formats, const Block& block) {
  if (open_ == nullptr) return;
  // The first copy shows the ranges before the step; a later one would already contain the step's
  // own changes.
  if (open_->tables != nullptr && open_->tables->formats != nullptr) return;
  const QuietAllocation quiet;
  if (open_->tables == nullptr) open_->tables = MakeOwned<StepTables>();
  if (open_->tables == nullptr) {
    Fail();
    return;
  }
  Owned<FormatTable> copy = MakeOwned<FormatTable>();
  if (copy == nullptr || !copy->Valid() || !copy->CopyFrom(formats)) {
    Fail();
    return;
  }
  open_->tables->formats = std::move(copy);
  open_->tables->formatBlock = block;
  // This comes last because counting may go past the bound and destroy the open step, tables
  // included.
  CountBytes(sizeof(StepTables) + sizeof(FormatTable) +
             static_cast<std::size_t>(formats.Count()) * NodeBytes);
}

void SheetHistory::KeepWidths(WidthTable&& widths) {
  if (open_ == nullptr) return;
  const QuietAllocation quiet;
  if (open_->tables == nullptr) open_->tables = MakeOwned<StepTables>();
  if (open_->tables == nullptr) {
    Fail();
    return;
  }
  open_->tables->widths = MakeOwned<WidthTable>(std::move(widths));
  if (open_->tables->widths == nullptr) {
    Fail();
    return;
  }
  // The count is read from the step's table, since `widths` has been moved from by now.
  CountBytes(sizeof(StepTables) + sizeof(WidthTable) +
             static_cast<std::size_t>(open_->tables->widths->Count()) * NodeBytes);
}

void SheetHistory::KeepTables(Owned<TablesImage> tables) {
  if (open_ == nullptr) return;
  // MakeTablesImage gives null when memory ran out; without the tables the step could not be
  // undone, so recording is given up.
  if (tables == nullptr) {
    Fail();
    return;
  }
  const QuietAllocation quiet;
  if (open_->tables == nullptr) open_->tables = MakeOwned<StepTables>();
  if (open_->tables == nullptr) {
    Fail();
    return;
  }
  const TablesImage& image = *tables;
  std::size_t bytes = sizeof(StepTables) + sizeof(TablesImage);
  bytes += image.cells.BucketCount() * sizeof(HashNode*) + image.overflow.BucketCount() * 8;
  bytes += static_cast<std::size_t>(image.overflow.Count() + image.formats.Count()) * NodeBytes;
  if (image.widths) bytes += static_cast<std::size_t>(image.widths->Count()) * NodeBytes;
  bytes += image.index.size() * sizeof(FormulaIndex::Entry);
  bytes += image.moves.size() * sizeof(FormulaMove);
  // FormulaMoves offers only non-const iteration, hence the cast; the loop just reads text
  // lengths.
  for (const FormulaMove& move : const_cast<TablesImage&>(image).moves) {
    bytes += move.text.Length();
  }
  image.cells.VisitCells([&](const Cell* cell) { bytes += CellBytes(cell); });
  open_->tables->whole = std::move(tables);
  CountBytes(bytes);
}

// May end the recording: after a call, open_ can be null and references into the step dangling.
void SheetHistory::CountBytes(std::size_t bytes) {
  if (open_ == nullptr) return;
  const std::size_t total = open_->bytes + bytes;
  if (total > MaxBytes) {
    Fail();
    return;
  }
  open_->bytes = static_cast<uint32_t>(total);
}

HistoryStep* SheetHistory::UndoStep() const { return done_ > 0 ? At(done_ - 1) : nullptr; }

HistoryStep* SheetHistory::RedoStep() const { return done_ < count_ ? At(done_) : nullptr; }

void SheetHistory::Undone() {
  if (done_ == 0) return;
  --done_;
  // With kept states 5 and 8 both done, one undo gives 5 and a second gives base_. Returning to
  // the number in saved_ makes AtSaved true again.
  state_ = done_ > 0 ? At(done_ - 1)->state : base_;
  assert(Sound());
}

void SheetHistory::Redone() {
  if (done_ == count_) return;
  // Read before done_ moves on, while At(done_) is still the step just redone.
  state_ = At(done_)->state;
  ++done_;
  assert(Sound());
}

void SheetHistory::Fail() {
  // The depth is left alone, so the command's remaining recording calls find no open step and
  // return, and its End calls still pair up.
  Destroy(std::exchange(open_, nullptr));
  Clear();
  failed_ = true;
}

void SheetHistory::Destroy(HistoryStep* step) {
  if (step == nullptr) return;
  // Images hold raw pointers; each is handed to an owner that destroys the cell at the end of the
  // pass. The tables go with the step itself.
  for (uint32_t i = 0; i < step->count; ++i) Owned<Cell> gone(step->Image(i).cell);
  Release(step->more);
  Delete(step);
}

void SheetHistory::DropOldest() {
  HistoryStep* step = At(0);
  bytes_ -= step->bytes;
  // The state the dropped step led to is now the earliest one an undo can reach. It has to be read
  // before the step is destroyed.
  base_ = step->state;
  Destroy(step);
  head_ = (head_ + 1) % MaxSteps;
  --count_;
  if (done_ > 0) --done_;
}

// With five steps kept and three done, the steps at 3 and 4 go and count_ becomes 3. The present
// state does not change, as it belongs to the last done step.
void SheetHistory::DropRedo() {
  for (uint32_t i = done_; i < count_; ++i) {
    bytes_ -= At(i)->bytes;
    Destroy(At(i));
  }
  count_ = done_;
}

// Counts the cell object and the length of its text; a formula's compiled form is not included.
std::size_t SheetHistory::CellBytes(const Cell* cell) {
  if (cell == nullptr) return 0;
  switch (cell->Kind()) {
    case CellKind::Value:
      return sizeof(ValueCell);
    case CellKind::Text:
      return sizeof(TextCell) + static_cast<const TextCell*>(cell)->Text().Length();
    case CellKind::Formula:
      return sizeof(FormulaCell) + static_cast<const FormulaCell*>(cell)->FormulaText().Length();
    case CellKind::Repeat:
      return sizeof(RepeatCell);
    case CellKind::Empty:
      break;
  }
  return sizeof(Cell);
}

ChangeStep::ChangeStep(Spreadsheet& sheet, StepDrawing drawing, CellPos focus)
    : history_(sheet.history()) {
  // lastUsed is read here, so the object must be made before the command changes the sheet.
  history_.Begin(drawing, focus, sheet.lastUsed);
}

// Runs on every way out of the command, exceptions included. In nested steps only the outermost
// object's Cancel counts, since the inner End calls return early.
ChangeStep::~ChangeStep() { history_.End(nothingChanged_); }

}  // namespace quorex
