/*
 * Gives formula cells their results over a pass, from the compiled form where it can run and
 * otherwise from the text. BeginPass compares the table's counts with the recorded ones to decide
 * whether forms need resolving; each is then resolved just before its own run. Results go through
 * Store, which also holds them for the next formula. EndPass records the counts for the next
 * comparison.
 */
#include "formula/compiled_formulas.h"

#include "cells/cell_table.h"
#include "formula/formula_compiler.h"

namespace quorex {

void CompiledFormulas::BeginPass(const CellTable& cells) {
  resolveAll_ = !ResolvedIn(cells);
  held_ = HeldResult{};
}

CompiledFormulas::Outcome CompiledFormulas::RecalculateOtherwise(FormulaCell& cell,
                                                                 const CellTable& cells,
                                                                 uint16_t maxColumn,
                                                                 uint16_t maxRow) {
  if (enabled && cell.Compiled()) {
    if (compiled::IsExtendedForm(cell.Compiled())) {
      bool error = false;
      Real value = 0;
      parser_.RunForm(cell.Compiled(), cells, error, value);
      return Store(cell, error, value, SyntaxError::None);
    }
    // The form keeps cell addresses that a table change may have left stale, so this must precede
    // the run.
    if (resolveAll_) ResolveCompiled(cell.Compiled(), cells);
    Real value = 0;
    const RunOutcome outcome = RunCompiled(cell.Compiled(), cells, held_, blocks_, value);
    if (outcome == RunOutcome::Value) return Store(cell, false, value, SyntaxError::None);
    if (outcome == RunOutcome::Error) return Store(cell, true, 0, SyntaxError::None);
  }
  // No form, or one that could not run: the text is parsed, and the form made on the way.
  const bool compile = enabled && !cell.Compiled();
  FormulaCompiler compiler(cells);
  parser_.Init(cells, cell.FormulaText(), maxColumn, maxRow);
  // A form whose block sum lacked memory is kept: compile is false then, and the parse serves this
  // result only.
  const ParseResult parsed = compile ? parser_.ParseCompiling(compiler) : parser_.Parse();
  if (!parsed.ok()) return Store(cell, true, 0, parsed.error);
  if (compile) cell.SetCompiled(compiler.Finish());
  return Store(cell, parsed.valueError, parsed.value, SyntaxError::None);
}

bool CompiledFormulas::ResolvedIn(const CellTable& cells) const {
  return resolvedKnown_ && resolvedChanges_ == cells.Changes() &&
         resolvedRemovals_ == cells.Removals();
}

void CompiledFormulas::CellsMoved(const CellTable& cells) {
  resolvedChanges_ = cells.Changes();
  resolvedRemovals_ = cells.Removals();
  resolvedKnown_ = true;
}

void CompiledFormulas::EndPass(const CellTable& cells, bool complete) {
  held_ = HeldResult{};
  // After an incomplete pass the old counts stay, so forms it did not reach are not taken as
  // resolved.
  if (!complete || !enabled) return;
  resolvedChanges_ = cells.Changes();
  resolvedRemovals_ = cells.Removals();
  resolvedKnown_ = true;
}

}  // namespace quorex
