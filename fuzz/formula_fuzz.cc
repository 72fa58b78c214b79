// Parses arbitrary texts against a small sheet, then shifts their references by a delta taken
// from the input and parses the result again. Stops on any broken promise of the parser: a
// kind other than value, text, formula or repeat, an error value that is not 0, a value that
// is not finite, an error outside the seven, a cursor place outside the text, an error
// without a message, a compiled form (made by the same parse) whose run does not give the
// parse's error flag and the same 10-byte value, before and after its references are resolved
// again; a text of the arithmetic language (no token of the extended one) on which the table
// parser, the front end's reference, gives another kind, value bits, error flag, syntax error,
// cursor place or compiled form; and of the shifting: a failure although memory lasts, or a text that changes although
// it holds no letter.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

#include "base/memory.h"
#include "cells/cell.h"
#include "cells/cell_pos.h"
#include "cells/cell_table.h"
#include "cells/real10.h"
#include "cells/text_buffer.h"
#include "formula/block_sums.h"
#include "formula/compiled_formula.h"
#include "formula/formula_compiler.h"
#include "formula/formula_parser.h"
#include "formula/formula_scanner.h"
#include "formula/table_parser.h"
#include "formula/reference_shift.h"

namespace {

using namespace quorex;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A few cells of every kind near the top-left corner: numbers, a huge number, an error value,
// a label, a repeat and a formula.
CellTable& Sheet() {
  static CellTable* cells = [] {
    auto* table = new CellTable();
    auto put = [table](Cell* cell) {
      Owned<Cell> owned(cell);
      if (!table->AddCell(owned)) __builtin_trap();
    };
    put(New<ValueCell>(CellPos{1, 1}, false, 2.0L));
    put(New<ValueCell>(CellPos{2, 1}, false, -0.5L));
    put(New<ValueCell>(CellPos{3, 1}, false, 1E4900L));
    put(New<ValueCell>(CellPos{1, 2}, true, 0.0L));
    TextBuffer label;
    label.Assign("'text");
    put(TextCell::Make(CellPos{2, 2}, label).release());
    put(New<RepeatCell>(CellPos{3, 2}, '='));
    TextBuffer formula;
    formula.Assign("A1*2");
    put(FormulaCell::Make(CellPos{1, 3}, false, 4.0L, formula).release());
    return table;
  }();
  return *cells;
}

// Only an expression has a form, every short one gets one, and its run gives the parse's result
// bit for bit, also once its references are resolved again.
void CheckForm(SmallBlock form, const ParseResult& result, const TextBuffer& text) {
  const bool expression = result.kind == CellKind::Value || result.kind == CellKind::Formula;
  Check(!form || expression);
  if (expression) Check(form || text.Length() > 200);
  if (!form) return;
  BlockSums blocks;
  for (int round = 0; round < 2; ++round) {
    Real value = 0;
    const RunOutcome outcome = RunCompiled(form, Sheet(), HeldResult{}, blocks, value);
    Check(outcome != RunOutcome::Unavailable);
    Check((outcome == RunOutcome::Error) == result.valueError);
    if (!result.valueError) {
      uint8_t a[10], b[10];
      EncodeReal(value, a);
      EncodeReal(result.value, b);
      for (int i = 0; i < 10; ++i) Check(a[i] == b[i]);
    }
    ResolveCompiled(form, Sheet());
  }
}

// The table parser on a copy of the text gives what the front end gave.
void CompareWithTable(const std::string& before, const TextBuffer& after, const ParseResult& got,
                      const SmallBlock& form, uint16_t maxColumn, uint16_t maxRow) {
  TextBuffer text;
  if (!text.Assign(before)) return;
  static TableParser table;
  table.Init(Sheet(), text, maxColumn, maxRow);
  FormulaCompiler compiler(Sheet());
  const ParseResult want = table.ParseCompiling(compiler);
  Check(got.kind == want.kind && got.error == want.error);
  Check(text.View() == after.View());
  if (!want.ok()) {
    Check(got.position == want.position);
    return;
  }
  Check(got.valueError == want.valueError);
  uint8_t a[10], b[10];
  EncodeReal(got.value, a);
  EncodeReal(want.value, b);
  for (int i = 0; i < 10; ++i) Check(a[i] == b[i]);
  const SmallBlock other = compiler.Finish();
  Check(static_cast<bool>(form) == static_cast<bool>(other));
  if (form) {
    Check(form.size() == other.size());
    for (std::size_t i = 0; i < form.size(); ++i) Check(form.data()[i] == other.data()[i]);
  }
}

void ParseAndCheck(TextBuffer& text, uint16_t maxColumn, uint16_t maxRow) {
  static FormulaParser parser;
  const std::string before(text.View());
  const bool arithmetic = (before.empty() || before[0] != '=') &&
                          !HasExtendedToken(before, 1, maxColumn, maxRow);
  parser.Init(Sheet(), text, maxColumn, maxRow);
  FormulaCompiler compiler(Sheet());
  const ParseResult result = parser.ParseCompiling(compiler);
  SmallBlock form = result.ok() ? compiler.Finish() : SmallBlock();
  if (arithmetic) CompareWithTable(before, text, result, form, maxColumn, maxRow);
  if (result.ok()) {
    Check(result.kind >= CellKind::Value && result.kind <= CellKind::Repeat);
    Check(std::isfinite(result.value));
    if (result.valueError || result.kind == CellKind::Text || result.kind == CellKind::Repeat) {
      Check(result.value == 0);
    }
    if (!result.extended) {
      CheckForm(std::move(form), result, text);
    } else if (form && !result.isVolatile) {
      // An extended form's run gives the parse's error flag and bits.
      Check(compiled::IsExtendedForm(form));
      bool error = false;
      Real value = 0;
      parser.RunForm(form, Sheet(), error, value);
      Check(error == result.valueError);
      uint8_t a[10], b[10];
      EncodeReal(value, a);
      EncodeReal(result.value, b);
      for (int i = 0; i < 10; ++i) Check(a[i] == b[i]);
    }
  } else {
    Check(result.kind == CellKind::Empty);
    Check(result.error >= SyntaxError::StackOverflow &&
          result.error <= SyntaxError::ArgumentCount);
    Check(!result.message().empty());
    Check(result.position >= 1 && result.position <= text.Length() + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The first four bytes choose the sheet's limits (small, so that block sums stay quick), the
  // shift delta and its direction; the rest is the formula text.
  const uint16_t maxColumn = static_cast<uint16_t>(1 + data[0] % 64);
  const uint16_t maxRow = static_cast<uint16_t>(1 + data[1] % 64);
  const int32_t delta = static_cast<int8_t>(data[2]);
  const bool rows = (data[3] & 1) != 0;
  const bool fullLimits = (data[3] & 2) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);
  if (input.size() > TextBuffer::MaxLength) return 0;

  TextBuffer text;
  if (!text.Assign(input)) return 0;
  ParseAndCheck(text, maxColumn, maxRow);

  // Shift what the parse left (a leading '+' may be gone) and parse it again.
  const std::string before(text.View());
  const uint16_t shiftColumns = fullLimits ? MaxColumns : maxColumn;
  const uint16_t shiftRows = fullLimits ? MaxRows : maxRow;
  const bool shifted = rows ? ShiftRows(text, delta, shiftColumns, shiftRows)
                            : ShiftColumns(text, delta, shiftColumns, shiftRows);
  // Memory lasts here; only a text that would grow past the longest one may fail (every
  // reference takes two characters or more and grows by at most three).
  Check(shifted || before.size() > TextBuffer::MaxLength / 3);
  bool letters = false;
  for (char c : before) letters = letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!letters) Check(text.View() == before);  // no letters, no reference
  ParseAndCheck(text, maxColumn, maxRow);
  return 0;
}
