// The list of open sheets runs from application.firstSheet through SheetWindow::next;
// sheetCount is its length and currentSheet one of its members (after start-up). The windows
// are laid out from the list order, so a sheet's window number is its place in the list.
#include "app/sheet_windows.h"

#include <string>

#include "app/application.h"
#include "app/sheet_window.h"
#include "base/memory.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "console/screen.h"

namespace quorex {

namespace {

// File names typed at a prompt are at most 79 characters.
constexpr int MaxFileName = 79;

// Constructs a new sheet's contents for AddSheet: loaded from the named file (its trouble
// shown; an empty sheet when it cannot be read), or empty when there is no name. False only
// when memory ran out.
bool ConstructSheet(SheetWindow& sheet, std::string_view name) {
  if (name.empty()) return sheet.Init();
  return sheet.Load(name, ShowError).constructed();
}

// Takes `sheet` out of the list; the list then starts at its successor if it was the first.
void Unlink(SheetWindow* sheet) {
  if (application.firstSheet == sheet) {
    application.firstSheet = sheet->next;
  } else {
    for (SheetWindow* s = application.firstSheet; s != nullptr; s = s->next) {
      if (s->next == sheet) {
        s->next = sheet->next;
        break;
      }
    }
  }
  sheet->next = nullptr;
}

}  // namespace

bool AddSheet(std::string_view name) {
  if (application.sheetCount >= MaxOpenSheets) return false;
  SheetWindow* sheet = New<SheetWindow>();
  if (sheet == nullptr) return false;
  if (!ConstructSheet(*sheet, name)) {
    Delete(sheet);
    return false;
  }
  sheet->next = nullptr;
  if (SheetWindow* last = LastSheet()) {
    last->next = sheet;
  } else {
    application.firstSheet = sheet;
  }
  // The caller's redraw shows the previous sheet without its marker.
  if (application.currentSheet != nullptr) application.currentSheet->isCurrent = false;
  application.currentSheet = sheet;
  ++application.sheetCount;
  return true;
}

void OpenSheet(std::string_view name) {
  if (AddSheet(name)) ShowWindows();
}

void LayoutWindows() {
  if (application.sheetCount == 0) return;
  const int rows = screenInfo.rows;
  const int standard = (rows - 3) / application.sheetCount;
  int top = 2;
  uint8_t number = 1;
  for (SheetWindow* sheet = application.firstSheet; sheet != nullptr; sheet = sheet->next) {
    const int height = sheet->next != nullptr ? standard : rows - 1 - top;
    sheet->SetWindow(number, 1, static_cast<uint8_t>(top), screenInfo.columns,
                     static_cast<uint8_t>(top + height - 1));
    top += height;
    ++number;
  }
}

void ShowWindows() {
  LayoutWindows();
  application.RedrawScreen();
  application.currentSheet->Activate();
  application.currentSheet->DrawCell(application.currentSheet->cursor);
}

void CloseSheet() {
  SheetWindow* sheet = application.currentSheet;
  if (sheet == nullptr) return;
  // A save that was wanted and failed keeps the sheet, with its changes.
  if (sheet->AskSave(ShowError) == SaveAnswer::Failed) return;
  if (application.sheetCount > 1) {
    Unlink(sheet);
    sheet->Done();
    Delete(sheet);
    --application.sheetCount;
    application.currentSheet = application.firstSheet;
  } else {
    // The only sheet is emptied. The empty contents are made before the old ones go, so that
    // without memory for them the sheet stays as it was ("Out of memory" was shown).
    SheetWindow* fresh = New<SheetWindow>();
    if (fresh == nullptr) return;
    if (!fresh->Init()) {
      Delete(fresh);
      return;
    }
    ReplaceCurrentSheet(fresh);
  }
  ShowWindows();
}

void ReplaceCurrentSheet(SheetWindow* fresh) {
  SheetWindow* old = application.currentSheet;
  fresh->block = old->block;
  fresh->next = old->next;
  if (application.firstSheet == old) {
    application.firstSheet = fresh;
  } else {
    for (SheetWindow* s = application.firstSheet; s != nullptr; s = s->next) {
      if (s->next == old) {
        s->next = fresh;
        break;
      }
    }
  }
  application.currentSheet = fresh;
  old->next = nullptr;
  old->Done();
  Delete(old);
  LayoutWindows();
}

void NextSheet() {
  if (application.sheetCount <= 1) return;
  SheetWindow* sheet = application.currentSheet;
  sheet->Deactivate();
  sheet->DrawCell(sheet->cursor);
  sheet = sheet->next != nullptr ? sheet->next : application.firstSheet;
  application.currentSheet = sheet;
  sheet->Activate();
  sheet->DrawCell(sheet->cursor);
}

void OpenLoad() {
  if (application.sheetCount >= MaxOpenSheets) return;
  const StringAnswer answer = AskString("File to load", MaxFileName);
  if (answer.text.empty()) return;
  OpenSheet(answer.text);
}

void OpenNew() {
  if (application.sheetCount >= MaxOpenSheets) return;
  OpenSheet("");
}

void CloseFromMenu() {
  if (application.sheetCount > 1) CloseSheet();
}

SheetWindow* SheetNumber(uint8_t n) {
  if (n == 0) return nullptr;
  SheetWindow* sheet = application.firstSheet;
  for (uint8_t k = 1; sheet != nullptr && k < n; ++k) sheet = sheet->next;
  return sheet;
}

SheetWindow* LastSheet() {
  SheetWindow* sheet = application.firstSheet;
  while (sheet != nullptr && sheet->next != nullptr) sheet = sheet->next;
  return sheet;
}

}  // namespace quorex
