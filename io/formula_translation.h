// Formulas between this program's language and the workbook formats' (xlsx writes
// `SUM(A1:B5)`, ods `of:=SUM([.A1:.B5])`). A formula is translated only where every function
// and operator in it has a counterpart that computes the same; anything else (a text, a
// reference into another sheet, a function without a counterpart, a chain of powers, which
// the two languages group differently) is refused, and the caller keeps the cell's value.
//
// The function counterparts are one table (FunctionCounterparts in the .cc): a function the
// formula language gains is carried over by adding its row there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorex {

enum class WorkbookSyntax : uint8_t {
  Xlsx,  // A1 and A1:B5, arguments separated by ','; the text without a leading '='
  Ods,   // [.A1] and [.A1:.B5], arguments separated by ';'; the text begins "of:="
};

// The workbook formula as this program's formula text (`SUM(A1:B5)` -> `@SUM(A1..B5)`), or
// nothing when it cannot be translated.
std::optional<std::string> FormulaFromWorkbook(std::string_view formula, WorkbookSyntax syntax);

// This program's formula text as the workbook's (`@SUM(A1..B5)` -> `SUM(A1:B5)`; a block that
// stands for its sum, as in `A1..B5*2`, -> `SUM(A1:B5)*2`), or nothing when it cannot be.
std::optional<std::string> FormulaToWorkbook(std::string_view formula, WorkbookSyntax syntax);

}  // namespace quorex
