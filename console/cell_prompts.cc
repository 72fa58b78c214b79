/*
 * Runs the message-line questions for a column, a row or a cell, with 0 or a false ok standing for
 * no answer. The column and cell prompts share one loop: edit, stop on ESC or an empty text,
 * parse, and on a bad text complain and edit the same text again. The row prompt leaves all of
 * this to AskNumber.
 */
#include "console/cell_prompts.h"

#include <cstddef>
#include <string>

#include "base/fixed_text.h"
#include "base/memory.h"
#include "base/text_conv.h"
#include "base/utility.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "console/prompts.h"

namespace quorex {

uint16_t AskColumn(std::string_view prompt, uint16_t maxColumn, uint16_t maxLength) {
  Owned<LineEditor> editor = MakePromptEditor(prompt, maxLength, true);
  if (!editor) {
    BlankMessageLine();
    return 0;
  }
  const PromptLine shown(prompt, ": ");
  uint16_t column = 0;
  for (;;) {
    editor->Edit(0);
    if (editor->Escaped() || editor->text.Length() == 0) break;
    // 0 means the letters name no column up to maxColumn; cancelling after such a try therefore
    // still returns 0.
    column = ColumnOfLetters(editor->text.View(), maxColumn);
    if (column != 0) break;
    FixedText complaint("You must enter a column from ");
    complaint.Append("A").Append(" to ").Append(ColumnLetters(maxColumn));
    ShowError(complaint);
  }
  // The area belongs to the editor, so it is cleared before the editor is destroyed.
  editor->area.Clear();
  editor.reset();
  BlankMessageLine();
  return column;
}

uint16_t AskRow(std::string_view prompt, uint16_t maxRow) {
  const NumberAnswer answer = AskNumber(prompt, 1, maxRow);
  return answer.ok ? static_cast<uint16_t>(answer.number) : 0;
}

CellAnswer AskCell(std::string_view prompt, uint16_t maxColumn, uint16_t maxRow,
                   int columnLetterWidth, int rowNumberWidth) {
  // A limit of 0 or less leaves only the editor's own limit.
  const int maxLength = Max(0, Min(columnLetterWidth + rowNumberWidth - 1, 65535));
  // Widths 4 and 6 give a limit of 9; the clamp keeps the cast from wrapping.
  Owned<LineEditor> editor = MakePromptEditor(prompt, static_cast<uint16_t>(maxLength), true);
  if (!editor) {
    BlankMessageLine();
    return {};
  }
  const PromptLine shown(prompt, ": ");
  CellAnswer answer;
  for (;;) {
    editor->Edit(0);
    if (editor->Escaped() || editor->text.Length() == 0) break;
    const CellName name = ParseCellName(editor->text, 1, maxColumn, maxRow);
    if (name.ok) {
      answer = {true, name.pos};
      break;
    }
    ShowError("You must enter a legal cell");
  }
  editor->area.Clear();
  editor.reset();
  BlankMessageLine();
  return answer;
}

}  // namespace quorex
