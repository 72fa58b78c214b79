// CompiledFormulas: what the compiled forms of one sheet's formulas share (when their
// references were resolved, the block sums, the result just computed) and a pass's run of
// them. The sheet owns one; the forms themselves live in the formula cells.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/real.h"
#include "cells/cell.h"
#include "formula/block_sums.h"
#include "formula/compiled_formula.h"
#include "formula/compiled_run.h"
#include "formula/formula_arithmetic.h"
#include "formula/formula_parser.h"
#include "formula/syntax_error.h"

namespace quorex {

class CellTable;

class CompiledFormulas {
 public:
  // Off: every formula is parsed from its text and no form is made (the tests compare the two).
  bool enabled = true;

  // Readies a pass over `cells`: the forms' references are resolved again during it when the
  // table changed since the last complete pass.
  void BeginPass(const CellTable& cells);
  // What Recalculate did: the syntax error of the text when it was parsed and did not parse,
  // and whether the result differs from the one the cell held (another value, another sign of
  // zero, or the error flag).
  struct Outcome {
    SyntaxError error = SyntaxError::None;
    bool changed = true;
  };
  // Gives a formula cell of `cells` its new result: from its compiled form when it has one (an
  // extended form is run by the sheet's parser), else
  // from its text, making the form on the way (memory for it is asked for quietly; without it
  // the text is parsed at each pass). When the text does not parse the cell holds an error
  // value; showing the message is the caller's.
  Outcome Recalculate(FormulaCell& cell, const CellTable& cells, uint16_t maxColumn,
                      uint16_t maxRow) {
    const SmallBlock& form = cell.Compiled();
    if (enabled && !resolveAll_ && form && compiled::BeginsStraight(form.data() + 2)) {
      Real value;
      const bool error = compiled::RunStraight(form.data() + 2, held_, value) != RunOutcome::Value;
      return Store(cell, error, error ? 0 : value, SyntaxError::None);
    }
    return RecalculateOtherwise(cell, cells, maxColumn, maxRow);
  }
  // A pass may keep the result just computed at hand itself while it runs straight forms
  // (RunHeld): true when no form needs its references resolved in this pass. Hold and Held hand
  // that result over to and from Recalculate.
  bool Steady() const { return enabled && !resolveAll_; }
  void Hold(const HeldResult& held) { held_ = held; }
  const HeldResult& Held() const { return held_; }
  // Runs the cell's form when it is a straight one, with `held` at hand: the result into error
  // and value, which the caller stores. False when the cell has no straight form.
  [[gnu::always_inline]] static bool RunHeld(const FormulaCell& cell, const HeldResult& held,
                                             bool& error, Real& value) {
    const SmallBlock& form = cell.Compiled();
    if (!form || !compiled::BeginsStraight(form.data() + 2)) return false;
    error = compiled::RunStraight(form.data() + 2, held, value) != RunOutcome::Value;
    if (error) value = 0;
    return true;
  }
  // True when the result differs from the one the cell holds (another value, another sign of
  // zero, or the error flag).
  static bool Changed(const FormulaCell& cell, bool error, Real value) {
    const Real old = cell.Value();
    return cell.HasError() != error || old != value ||
           (value == 0 && std::signbit(old) != std::signbit(value));
  }

  // Whether every form is resolved against `cells` as it is now (the last complete pass was
  // over it, and it has not changed since).
  bool ResolvedIn(const CellTable& cells) const;
  // The cells of a table in which every form was resolved (ResolvedIn) moved, as they are, into
  // `cells`, and the forms' references moved with them: each still names the same cell (or an
  // empty position, as before), so the forms count as resolved against `cells`.
  void CellsMoved(const CellTable& cells);

  // Declares every form resolved against `cells` as it is now: for a caller that resolved
  // again (ResolveCompiled) every form naming a position whose cell changed since the last
  // complete pass.
  void MarkResolved(const CellTable& cells) { CellsMoved(cells); }

  // What ListReads found in a form.
  enum class Reads : uint8_t {
    Listed,   // every cell and block the form reads was given to the visitors
    Unknown,  // the form holds an instruction whose reads or constancy are not known here
    Stopped,  // a visitor answered false
  };
  // Gives each cell reference of the form to onCell(CellPos) and each block to
  // onBlock(CellPos, CellPos) (the corners as compiled); either answers false to stop. A form
  // is Unknown when it holds an instruction not known here, or a function other than the ten
  // whose result follows from their argument alone: its formula must be computed at every pass.
  template <class OnCell, class OnBlock>
  static Reads ListReads(const SmallBlock& form, OnCell onCell, OnBlock onBlock) {
    using compiled::Code;
    using compiled::Leaf;
    // An extended form is a program of another instruction set, which lists its own reads; one
    // calling a volatile function is computed at every pass.
    if (compiled::IsExtendedForm(form)) {
      switch (compiled::ListExtendedReads(form, onCell, onBlock)) {
        case compiled::ExtendedReads::Listed:
          return Reads::Listed;
        case compiled::ExtendedReads::Volatile:
          return Reads::Unknown;
        case compiled::ExtendedReads::Stopped:
          return Reads::Stopped;
      }
      return Reads::Unknown;
    }
    const uint8_t* p = form.data() + 2;
    const uint8_t* const end = form.data() + form.size();
    while (p < end) {
      const uint8_t code = *p;
      const int bytes = compiled::InstructionBytes(p);
      if (bytes == 0 || p + bytes > end) return Reads::Unknown;
      if (code < compiled::LeafCodes) {
        const auto leaf = static_cast<Leaf>(code % compiled::LeafSlots);
        if (leaf == Leaf::Block) {
          if (!onBlock(compiled::ReadPos(p + 1), compiled::ReadPos(p + 5))) return Reads::Stopped;
        } else if (leaf == Leaf::Formula || leaf == Leaf::Value || leaf == Leaf::Empty ||
                   leaf == Leaf::Bad) {
          if (!onCell(compiled::ReadPos(p + 1))) return Reads::Stopped;
        } else if (leaf != Leaf::Small && leaf != Leaf::Number) {
          return Reads::Unknown;
        }
      } else if (code == static_cast<uint8_t>(Code::End)) {
        return Reads::Listed;
      } else if (code == static_cast<uint8_t>(Code::Apply)) {
        if (p[1] > static_cast<uint8_t>(Function::Trunc)) return Reads::Unknown;
      } else if (code > static_cast<uint8_t>(Code::Fail)) {
        return Reads::Unknown;
      }
      p += bytes;
    }
    return Reads::Unknown;  // no End
  }

  // Ends the pass. `complete`: every formula cell of the table was recalculated in it or has
  // lost its form, so every form is resolved against the table as it is now.
  void EndPass(const CellTable& cells, bool complete);

  // The sheet's formula parser: every text of the sheet's formulas and entries is read with it.
  FormulaParser& Parser() { return parser_; }

  // Bytes of the block sums' cell list, for the measurements.
  std::size_t BlockSumBytes() const { return blocks_.Bytes(); }

 private:
  Outcome RecalculateOtherwise(FormulaCell& cell, const CellTable& cells, uint16_t maxColumn,
                               uint16_t maxRow);
  // Stores the result in the cell and holds it for the next formula.
  Outcome Store(FormulaCell& cell, bool error, Real value, SyntaxError syntax) {
    const bool changed = Changed(cell, error, value);
    cell.SetResult(error, value);
    held_ = HeldResult{&cell, error, value};
    return Outcome{syntax, changed};
  }

  BlockSums blocks_;
  FormulaParser parser_;
  HeldResult held_;
  uint64_t resolvedChanges_ = 0;
  uint64_t resolvedRemovals_ = 0;
  bool resolvedKnown_ = false;
  bool resolveAll_ = true;
};

}  // namespace quorex
