// The five kinds' answers. Shared rules: the text rule and the repeat rule for how far a
// display runs into the empty columns to the right, and the sum rule for where the display
// of a cell continues in a column right of its own.
#include "cells/cell.h"

#include <algorithm>
#include <cmath>

#include "base/text_conv.h"
#include "cells/cell_table.h"
#include "cells/format_table.h"
#include "cells/object_stream.h"
#include "cells/overflow_table.h"
#include "cells/width_table.h"

namespace quorex {
namespace {

// Constant initialisation makes this object ready before any dynamic initialiser runs, so other
// start-up code can already compare cells with it. It sits at (0, 0), which is why its own pos
// says nothing about the position being asked about.
constinit Cell emptyCellObject;

// Columns taken by the " $ " prefix. It must stay equal to the length of DollarPrefix, because
// widths and continuation starts are worked out from this number and not from the string.
constexpr int DollarWidth = 3;

// Saturates instead of wrapping: -1 becomes 0 and 65536 becomes 65535, where a plain cast would
// give 65535 and 0.
uint16_t Clamp16(int64_t n) { return static_cast<uint16_t>(std::clamp<int64_t>(n, 0, 65535)); }

CellFormat FormatOr(const FormatTable& formats, CellPos pos, CellFormat fallback) {
  return formats.FormatAt(pos).value_or(fallback);
}

// Every empty column up to the next cell, or to the column limit when no cell follows up to
// the last used column.
uint16_t RepeatRule(CellPos pos, const CellTable& cells, CellPos lastUsed, uint16_t maxCol) {
  // Held in 32 bits so that stepping past column 65535 cannot wrap round to 0 and keep the loop
  // going.
  uint32_t c = pos.col;
  // n counts the cell's own column too, hence the n - 1 below. For a cell in column 2, the next
  // one in column 5 and the last used column 8, the loop passes 3 and 4, stops at 5 with n = 3,
  // and the result is 2.
  int32_t n = 0;
  do {
    ++n;
    ++c;
  } while (c <= lastUsed.col &&
           cells.CellAt({static_cast<uint16_t>(c), pos.row}) == sharedEmptyCell);
  // Stopping within the used columns means a cell was met. Otherwise the rest of the row is empty
  // and the fill runs on to the limit: from column 2 with maxCol 10 that gives 8, however few
  // columns are in use.
  if (c <= lastUsed.col) return Clamp16(n - 1);
  return Clamp16(int32_t{maxCol} - pos.col);
}

// 1 plus the widths of the columns from the cell's own up to col - 1.
int64_t SumRule(CellPos pos, const WidthTable& widths, uint16_t col) {
  // Starts at 1 because display positions count from 1. With widths 9 and 5 in columns 2 and 3, a
  // cell in column 2 has shown 14 characters before column 4, which therefore starts at 15. A col
  // at or left of the cell's own gives 1.
  int64_t start = 1;
  for (uint32_t c = pos.col; c < col; ++c) start += widths.ColumnWidth(static_cast<uint16_t>(c));
  return start;
}

// The display of a number: the value text from start, with the " $ " prefix in the cell's own
// column only (a continuation in a column of width 3 also starts at 1, and must not show the
// prefix a second time).
CellDisplay NumberDisplay(Real value, CellFormat format, uint16_t start, uint8_t width,
                          bool ownColumn) {
  // The text is not shortened for the prefix, so prefix and text together can be up to three
  // characters longer than width. A start past the end leaves the text empty but still in the
  // number colour.
  CellDisplay display;
  const std::string s = ValueText(value, format);
  if (start == 1 && ownColumn && format.dollar()) display.prefix = DollarPrefix;
  display.colour = ColourEntry::Number;
  // Both bounds are needed: start 0 would underflow the index, and substr throws when its position
  // lies beyond the string.
  if (start >= 1 && start <= s.size()) display.text = s.substr(start - 1, width);
  return display;
}

uint16_t NumberWidth(Real value, CellFormat format) {
  // The prefix counts as part of the width, so a value text of 7 characters with a dollar format
  // asks for 10 columns of space and may overflow where the bare number would fit.
  return Clamp16(ValueText(value, format).size() + (format.dollar() ? DollarWidth : 0));
}

// The stored position of every kind.
CellPos ReadPos(ObjectStream& stream) {
  // Column before row, as WritePos and ValueCell::Store write them and StoredCellBytes reads them.
  // The order is part of the stored form and has to change in all of them together.
  CellPos pos;
  pos.col = stream.ReadWord();
  pos.row = stream.ReadWord();
  return pos;
}

void WritePos(ObjectStream& stream, CellPos pos) {
  stream.WriteWord(pos.col);
  stream.WriteWord(pos.row);
}

// A cell made from what was read, or null with stream error 203 when memory ran out.
Owned<Cell> Loaded(ObjectStream& stream, Owned<Cell> cell) {
  // Null arrives here both when a text could not be loaded and when the cell itself could not be
  // made, so each Load reports failure in one way.
  if (cell == nullptr) stream.Error(StreamStatus::NoMemory, 0);
  return cell;
}

}  // namespace

uint16_t TextOverflowColumns(CellPos pos, int32_t textWidth, const CellTable& cells,
                             const WidthTable& widths, uint16_t maxCol) {
  // Signed, since the last column taken is often wider than what is left. A width of 20 over
  // columns of 9 leaves 11, 2, then -7: three columns in all, so 2 beyond the cell's own. A width
  // of exactly 9 leaves 0 and gives no overflow.
  int32_t remaining = textWidth;
  uint32_t c = pos.col;
  int32_t n = 0;
  // The cell's own column is taken without a test, because it holds the cell itself. Only the
  // columns after it must be empty and below maxCol.
  do {
    ++n;
    remaining -= widths.ColumnWidth(static_cast<uint16_t>(c));
    ++c;
  } while (remaining > 0 && c < maxCol &&
           cells.CellAt({static_cast<uint16_t>(c), pos.row}) == sharedEmptyCell);
  return Clamp16(n - 1);
}

// The address of a static object is a constant, so this pointer too is set before any dynamic
// initialiser. Emptiness is tested by comparing with this address, so a second empty Cell object
// would not be recognised by those tests.
Cell* const sharedEmptyCell = &emptyCellObject;

// ---- Cell: the empty cell ----

CellKind Cell::Kind() const { return CellKind::Empty; }
// ValueCell and FormulaCell inherit this answer; TextCell and RepeatCell override it. An empty
// cell thus counts as a number, with the 0 that Value gives.
bool Cell::HasValue() const { return true; }
std::string_view Cell::TypeName() const { return "Empty"; }
CellFormat Cell::Format(const FormatTable&, bool) const { return CellFormat(0); }
uint16_t Cell::TextWidth(const FormatTable&, bool) const { return 0; }
uint16_t Cell::OverflowColumns(const CellTable& cells, const FormatTable& formats,
                               const WidthTable& widths, CellPos, uint16_t maxCol,
                               bool showFormulas) const {
  // TextWidth is virtual, so value, text and formula cells share this body and each brings its own
  // width. The last used column plays no part here; only the repeat rule needs it.
  return TextOverflowColumns(pos, TextWidth(formats, showFormulas), cells, widths, maxCol);
}
bool Cell::IsFormula() const { return false; }
bool Cell::HasError() const { return false; }
Real Cell::Value() const { return 0; }
uint16_t Cell::OverflowStart(const FormatTable&, const WidthTable&, uint16_t, bool) const {
  return 1;
}
void Cell::EditText(int, TextBuffer& editorText) const { editorText.Assign(""); }
FixedText Cell::ContentsText(int, bool, int) const { return FixedText(); }

CellDisplay Cell::DisplayText(const OverflowTable& overflow, const FormatTable& formats,
                              const WidthTable& widths, CellPos drawnPos, bool showFormulas,
                              uint16_t, uint8_t width) const {
  // The object is shared and knows no real position, so the neighbour is looked up by the position
  // being drawn.
  const Cell* owner = overflow.OverflowOwner(drawnPos);
  // An owner of the empty kind must end here: calling its DisplayText would come back to this
  // method with the same position and never finish.
  if (owner == sharedEmptyCell || owner->Kind() == CellKind::Empty) {
    return CellDisplay{std::string(), std::string(), ColourEntry::Normal};
  }
  // The start passed in belongs to the empty cell and is ignored. The owner works out its own,
  // since only it knows its position and whether a prefix has used up space.
  return owner->DisplayText(overflow, formats, widths, drawnPos, showFormulas,
                            owner->OverflowStart(formats, widths, drawnPos.col, showFormulas),
                            width);
}

// Leaves the old contents in the buffer, so a caller that reuses one buffer must empty it first,
// as CopyContents does.
TextBuffer& Cell::CopyText(TextBuffer& buffer) const { return buffer; }

// ---- ValueCell ----

ValueCell::ValueCell(CellPos pos, bool error, Real value) : Cell(pos), error(error), value(value) {}

Owned<Cell> ValueCell::Load(ObjectStream& stream) {
  const CellPos pos = ReadPos(stream);
  bool error = stream.ReadByte() != 0;
  Real value = stream.ReadReal();
  // Infinities and NaN stop here: the value becomes 0 with the error flag set, so the flag alone
  // carries the error and later arithmetic gets a finite number.
  if (!std::isfinite(value)) {
    error = true;
    value = 0;
  }
  return Loaded(stream, MakeOwned<ValueCell>(pos, error, value));
}

void ValueCell::Store(ObjectStream& stream) const {
  // The whole record goes out in a single write: 2 bytes column, 2 row, 1 flag and 10 value make
  // 15. Words are stored low byte first, so column 300 becomes 44, 1. Load and StoredCellBytes
  // depend on this layout.
  uint8_t bytes[15] = {static_cast<uint8_t>(pos.col), static_cast<uint8_t>(pos.col >> 8),
                       static_cast<uint8_t>(pos.row), static_cast<uint8_t>(pos.row >> 8),
                       static_cast<uint8_t>(error ? 1 : 0)};
  EncodeReal(value.Get(), bytes + 5);
  stream.Write(bytes, sizeof bytes);
}

CellKind ValueCell::Kind() const { return CellKind::Value; }
std::string_view ValueCell::TypeName() const { return "Value"; }

CellFormat ValueCell::Format(const FormatTable& formats, bool) const {
  return FormatOr(formats, pos, NumberFormat);
}

uint16_t ValueCell::TextWidth(const FormatTable& formats, bool showFormulas) const {
  return NumberWidth(value.Get(), Format(formats, showFormulas));
}

uint16_t ValueCell::OverflowStart(const FormatTable& formats, const WidthTable& widths,
                                  uint16_t col, bool showFormulas) const {
  if (col <= pos.col) return 1;
  const int dollar = Format(formats, showFormulas).dollar() ? DollarWidth : 0;
  // The prefix took three places of the cell's own column, so three fewer characters were shown
  // there: after a column of width 9 the next starts at 1 + 9 - 3 = 7. In a column of width 2 the
  // sum would be 0, which the max raises to 1.
  return Clamp16(std::max<int64_t>(1, SumRule(pos, widths, col) - dollar));
}

void ValueCell::EditText(int decimals, TextBuffer& editorText) const {
  editorText.Assign(DecimalText(value.Get(), decimals));
}

FixedText ValueCell::ContentsText(int decimals, bool, int) const {
  return DecimalText(value.Get(), decimals);
}

CellDisplay ValueCell::DisplayText(const OverflowTable&, const FormatTable& formats,
                                   const WidthTable&, CellPos drawnPos, bool showFormulas,
                                   uint16_t start, uint8_t width) const {
  return NumberDisplay(value.Get(), Format(formats, showFormulas), start, width,
                       drawnPos.col <= pos.col);
}

// ---- TextCell ----

TextCell::TextCell(CellPos pos, TextBuffer&& text) : Cell(pos), text(std::move(text)) {}

Owned<TextCell> TextCell::Make(CellPos pos, const TextBuffer& source) {
  TextBuffer copy;
  // The copy comes before the cell, so a failure here leaves nothing half made. The source is
  // untouched in either case.
  if (!copy.CopyFrom(source)) return nullptr;
  return MakeOwned<TextCell>(pos, std::move(copy));
}

Owned<Cell> TextCell::Load(ObjectStream& stream) {
  const CellPos pos = ReadPos(stream);
  TextBuffer text;
  if (!text.Load(stream)) return Loaded(stream, nullptr);
  return Loaded(stream, MakeOwned<TextCell>(pos, std::move(text)));
}

void TextCell::Store(ObjectStream& stream) const {
  WritePos(stream, pos);
  text.Store(stream);
}

CellKind TextCell::Kind() const { return CellKind::Text; }
bool TextCell::HasValue() const { return false; }
std::string_view TextCell::TypeName() const { return "Text"; }

CellFormat TextCell::Format(const FormatTable& formats, bool) const {
  return FormatOr(formats, pos, CellFormat(0));
}

uint16_t TextCell::TextWidth(const FormatTable&, bool) const { return text.Length(); }

uint16_t TextCell::OverflowStart(const FormatTable&, const WidthTable& widths, uint16_t col,
                                 bool) const {
  if (col <= pos.col) return 1;
  return Clamp16(SumRule(pos, widths, col));
}

void TextCell::EditText(int, TextBuffer& editorText) const { editorText.CopyFrom(text); }

FixedText TextCell::ContentsText(int, bool, int screenColumns) const {
  const std::string_view all = text.View();
  const std::size_t n = static_cast<std::size_t>(std::clamp(screenColumns, 0, 255));
  // Skips the prefix character at index 0. The min keeps an empty text at position 0, because
  // substr(1) on an empty view would throw.
  return FixedText(all.substr(std::min<std::size_t>(1, all.size()), n));
}

CellDisplay TextCell::DisplayText(const OverflowTable&, const FormatTable&, const WidthTable&,
                                  CellPos, bool, uint16_t start, uint8_t width) const {
  // Substring counts from 1 and the first character of the text is the label's prefix, so display
  // character 1 is text character 2. A formula text has no such character and is read from start
  // itself.
  return CellDisplay{text.Substring(start + 1, width), std::string(), ColourEntry::Text};
}

TextBuffer& TextCell::CopyText(TextBuffer& buffer) const {
  buffer.CopyFrom(text);
  return buffer;
}

// ---- FormulaCell ----

FormulaCell::FormulaCell(CellPos pos, bool error, Real value, TextBuffer&& text)
    : Cell(pos), error(error), value(value), text(std::move(text)) {}

Owned<FormulaCell> FormulaCell::Make(CellPos pos, bool error, Real value,
                                     const TextBuffer& source) {
  TextBuffer copy;
  if (!copy.CopyFrom(source)) return nullptr;
  return MakeOwned<FormulaCell>(pos, error, value, std::move(copy));
}

Owned<Cell> FormulaCell::Load(ObjectStream& stream) {
  const CellPos pos = ReadPos(stream);
  TextBuffer text;
  if (!text.Load(stream)) return Loaded(stream, nullptr);
  // Compiled form and result are absent from the stream, so the cell reads as 0 without error
  // until SetResult is called.
  return Loaded(stream, MakeOwned<FormulaCell>(pos, false, 0, std::move(text)));
}

void FormulaCell::Store(ObjectStream& stream) const {
  WritePos(stream, pos);
  text.Store(stream);
}

CellKind FormulaCell::Kind() const { return CellKind::Formula; }
std::string_view FormulaCell::TypeName() const { return "Formula"; }

CellFormat FormulaCell::Format(const FormatTable& formats, bool showFormulas) const {
  // A range's format wins in both views; only the default follows the view. A dollar format can
  // therefore be in force while the formula text is shown, which is why OverflowStart tests
  // showFormulas before it allows for the prefix.
  return FormatOr(formats, pos, showFormulas ? CellFormat(0) : NumberFormat);
}

uint16_t FormulaCell::TextWidth(const FormatTable& formats, bool showFormulas) const {
  if (showFormulas) return text.Length();
  return NumberWidth(value.Get(), Format(formats, showFormulas));
}

bool FormulaCell::IsFormula() const { return true; }

uint16_t FormulaCell::OverflowStart(const FormatTable& formats, const WidthTable& widths,
                                    uint16_t col, bool showFormulas) const {
  if (col <= pos.col) return 1;
  // A formula text is drawn without the prefix, so the three places are taken off only while
  // values are shown.
  const int dollar = !showFormulas && Format(formats, showFormulas).dollar() ? DollarWidth : 0;
  return Clamp16(std::max<int64_t>(1, SumRule(pos, widths, col) - dollar));
}

void FormulaCell::EditText(int, TextBuffer& editorText) const { editorText.CopyFrom(text); }

FixedText FormulaCell::ContentsText(int decimals, bool showFormulas, int) const {
  if (showFormulas) return DecimalText(value.Get(), decimals);
  return FixedText(text.View());
}

CellDisplay FormulaCell::DisplayText(const OverflowTable&, const FormatTable& formats,
                                     const WidthTable&, CellPos drawnPos, bool showFormulas,
                                     uint16_t start, uint8_t width) const {
  if (showFormulas)
    return CellDisplay{text.Substring(start, width), std::string(), ColourEntry::FormulaText};
  return NumberDisplay(value.Get(), Format(formats, showFormulas), start, width,
                       drawnPos.col <= pos.col);
}

TextBuffer& FormulaCell::CopyText(TextBuffer& buffer) const {
  buffer.CopyFrom(text);
  return buffer;
}

// ---- RepeatCell ----

RepeatCell::RepeatCell(CellPos pos, char fill) : Cell(pos), fill(fill) {}

Owned<Cell> RepeatCell::Load(ObjectStream& stream) {
  const CellPos pos = ReadPos(stream);
  const char fill = static_cast<char>(stream.ReadByte());
  return Loaded(stream, MakeOwned<RepeatCell>(pos, fill));
}

void RepeatCell::Store(ObjectStream& stream) const {
  WritePos(stream, pos);
  stream.WriteByte(static_cast<uint8_t>(fill));
}

CellKind RepeatCell::Kind() const { return CellKind::Repeat; }
bool RepeatCell::HasValue() const { return false; }
std::string_view RepeatCell::TypeName() const { return "Repeat"; }
// Takes no part in the overflow: OverflowColumns is overridden to look at the neighbouring cells
// instead of a width.
uint16_t RepeatCell::TextWidth(const FormatTable&, bool) const { return 2; }

uint16_t RepeatCell::OverflowColumns(const CellTable& cells, const FormatTable&, const WidthTable&,
                                     CellPos lastUsed, uint16_t maxCol, bool) const {
  return RepeatRule(pos, cells, lastUsed, maxCol);
}

void RepeatCell::EditText(int, TextBuffer& editorText) const {
  const char entry[2] = {'\\', fill};
  // The length is passed because the array has no terminating zero.
  editorText.SetData(entry, 2);
}

FixedText RepeatCell::ContentsText(int, bool, int screenColumns) const {
  return RepeatChar(std::clamp(screenColumns, 0, 255), fill);
}

CellDisplay RepeatCell::DisplayText(const OverflowTable&, const FormatTable&, const WidthTable&,
                                    CellPos, bool, uint16_t, uint8_t width) const {
  // Start is ignored, since the fill looks the same from any character on: each column covered
  // gets its full width, for example nine fill characters in a column of width 9.
  return CellDisplay{RepeatChar(width, fill), std::string(), ColourEntry::Repeat};
}

TextBuffer& RepeatCell::CopyText(TextBuffer& buffer) const {
  // The copied text is the two-character entry, the backslash and the fill character, so the fill
  // travels in CellContents::text without a field of its own.
  EditText(0, buffer);
  return buffer;
}

// ---- Contents ----

bool CopyContents(const Cell& cell, CellContents& contents) {
  contents.kind = cell.Kind();
  contents.error = cell.HasError();
  contents.value = cell.Value();
  // Needed because the empty and value kinds leave the buffer alone: the text of the cell copied
  // before would otherwise stay with this one.
  contents.text.Delete(1, contents.text.Length());
  cell.CopyText(contents.text);
  const bool needsText = contents.kind == CellKind::Text || contents.kind == CellKind::Formula ||
                         contents.kind == CellKind::Repeat;
  // CopyText reports no failure, so an empty text stands for one in the kinds that need a text. A
  // text or formula cell whose text really is empty gives false as well.
  return !needsText || contents.text.Length() != 0;
}

// ---- Registration ----

namespace {

template <class Kind>
void StoreKind(const Cell& object, ObjectStream& stream) {
  // Store is not virtual, so the cast picks the kind's own version. It is valid only while each
  // registration pairs this function with the typeid of the same class.
  static_cast<const Kind&>(object).Store(stream);
}

// The stored kinds' type ids.
enum class StoredKind : uint16_t { Value = 1000, Text = 1001, Formula = 1002, Repeat = 1003 };

}  // namespace

void RegisterCellKinds() {
  // The id, typeid, Load and Store of a kind belong together. The ids are written into stored
  // data, so changing one makes existing data unreadable, and StoredCellBytes switches on the same
  // numbers.
  RegisterType(static_cast<uint16_t>(StoredKind::Value), typeid(ValueCell), &ValueCell::Load,
               &StoreKind<ValueCell>);
  RegisterType(static_cast<uint16_t>(StoredKind::Text), typeid(TextCell), &TextCell::Load,
               &StoreKind<TextCell>);
  RegisterType(static_cast<uint16_t>(StoredKind::Formula), typeid(FormulaCell), &FormulaCell::Load,
               &StoreKind<FormulaCell>);
  RegisterType(static_cast<uint16_t>(StoredKind::Repeat), typeid(RepeatCell), &RepeatCell::Load,
               &StoreKind<RepeatCell>);
}

std::size_t StoredCellBytes(std::span<const uint8_t> bytes, CellPos& pos) {
  // Type id (2), column (2), row (2), then the kind's own bytes.
  constexpr std::size_t Head = 6;
  // Guards the three word reads below, which do no bounds check of their own.
  if (bytes.size() < Head) return 0;
  const auto word = [&](std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
  };
  // Set before the kind and size are checked, so pos may have changed even when 0 is returned; use
  // it only with a result other than 0.
  pos = CellPos{word(2), word(4)};
  std::size_t size = 0;
  // An id outside the four is still a valid value of the enum, whose underlying type is fixed, and
  // ends in the default case.
  switch (static_cast<StoredKind>(word(0))) {
    case StoredKind::Value:
      // 6 + 1 + 10 = 17: the 15 bytes of ValueCell::Store and the type id in front of them.
      size = Head + 1 + 10;  // error flag, value
      break;
    case StoredKind::Repeat:
      size = Head + 1;  // fill character
      break;
    case StoredKind::Text:
    case StoredKind::Formula: {
      // The length word occupies bytes 6 and 7, so it may be read only once 8 bytes are known to
      // be there.
      if (bytes.size() < Head + 2) return 0;
      const uint16_t length = word(Head);
      if (length > TextBuffer::MaxLength) return 0;
      // A text of 5 characters makes 6 + 2 + 5 = 13 bytes. This has to agree with the form in
      // which TextBuffer stores a text.
      size = Head + 2 + length;
      break;
    }
    default:
      return 0;
  }
  // An object cut off by the end of the bytes counts as not there: 12 bytes of a 13-byte text cell
  // give 0, while bytes after a complete object do no harm.
  return size <= bytes.size() ? size : 0;
}

}  // namespace quorex
