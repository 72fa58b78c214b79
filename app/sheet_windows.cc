// The list of open sheets runs from the application's firstSheet through Spreadsheet::next;
// sheetCount is its length and currentSheet one of its members (after start-up). The windows
// are laid out from the list order, so a sheet's window number is its place in the list.
#include "app/sheet_windows.h"

#include <string>

#include "app/application.h"
#include "app/sheet_files.h"
#include "base/memory.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "app/sheet_window.h"

namespace quorex {

namespace {

// File names typed at a prompt are at most 79 characters.
constexpr int MaxFileName = 79;

// Constructs a new sheet's contents for AddSheet: loaded from the named file (its trouble
// shown; an empty sheet when it cannot be read), or empty when there is no name. False only
// when memory ran out.
bool ConstructSheet(SheetWindow& sheet, std::string_view name) {
  if (name.empty()) return sheet.Init();
  return LoadSheetFile(sheet, name).constructed();
}

// Takes `sheet` out of the list; the list then starts at its successor if it was the first.
void Unlink(Application& app, SheetWindow* sheet) {
  if (app.firstSheet == sheet) {
    app.firstSheet = sheet->next;
  } else {
    for (SheetWindow* s = app.firstSheet; s != nullptr; s = s->next) {
      if (s->next == sheet) {
        s->next = sheet->next;
        break;
      }
    }
  }
  sheet->next = nullptr;
}

// AddSheet's work, with the new sheet's contents made by `construct` (false: no memory).
template <typename Construct>
bool AddConstructedSheet(Application& app, Construct construct) {
  if (app.sheetCount >= MaxOpenSheets) return false;
  // Owned until it is in the list: a construction that throws gives it back too.
  Owned<SheetWindow> owned(New<SheetWindow>());
  if (owned == nullptr || !construct(*owned)) return false;
  SheetWindow* sheet = owned.release();
  sheet->next = nullptr;
  if (SheetWindow* last = LastSheet(app)) {
    last->next = sheet;
  } else {
    app.firstSheet = sheet;
  }
  // The caller's redraw shows the previous sheet without its marker.
  if (app.currentSheet != nullptr) app.currentSheet->isCurrent = false;
  app.currentSheet = sheet;
  ++app.sheetCount;
  return true;
}

}  // namespace

bool AddSheet(Application& app, std::string_view name) {
  return AddConstructedSheet(app, [&](SheetWindow& sheet) { return ConstructSheet(sheet, name); });
}

bool AddSheetFromBytes(Application& app, std::string_view bytes) {
  return AddConstructedSheet(app, [&](SheetWindow& sheet) {
    return LoadSheetBytes(sheet, bytes).constructed();
  });
}

void OpenSheet(Application& app, std::string_view name) {
  if (AddSheet(app, name)) ShowWindows(app);
}

void LayoutWindows(Application& app) {
  if (app.sheetCount == 0) return;
  const int rows = ScreenState().rows;
  const int standard = (rows - 3) / app.sheetCount;
  int top = 2;
  uint8_t number = 1;
  for (SheetWindow* sheet = app.firstSheet; sheet != nullptr; sheet = sheet->next) {
    const int height = sheet->next != nullptr ? standard : rows - 1 - top;
    sheet->SetWindow(number, 1, static_cast<uint8_t>(top), ScreenState().columns,
                     static_cast<uint8_t>(top + height - 1));
    top += height;
    ++number;
  }
}

void ShowWindows(Application& app) {
  LayoutWindows(app);
  app.RedrawScreen();
  app.currentSheet->Activate();
  app.currentSheet->DrawCell(app.currentSheet->cursor);
}

void CloseSheet(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  // A save that was wanted and failed keeps the sheet, with its changes.
  if (SaveKeepsSheet(AskSaveSheet(*sheet))) return;
  if (app.sheetCount > 1) {
    Unlink(app, sheet);
    sheet->Done();
    Delete(sheet);
    --app.sheetCount;
    app.currentSheet = app.firstSheet;
  } else {
    // The only sheet is emptied. The empty contents are made before the old ones go, so that
    // without memory for them the sheet stays as it was ("Out of memory" was shown).
    SheetWindow* fresh = New<SheetWindow>();
    if (fresh == nullptr) return;
    if (!fresh->Init()) {
      Delete(fresh);
      return;
    }
    ReplaceCurrentSheet(app, fresh);
  }
  ShowWindows(app);
}

void ReplaceCurrentSheet(Application& app, SheetWindow* fresh) {
  SheetWindow* old = app.currentSheet;
  fresh->block = old->block;
  fresh->next = old->next;
  if (app.firstSheet == old) {
    app.firstSheet = fresh;
  } else {
    for (SheetWindow* s = app.firstSheet; s != nullptr; s = s->next) {
      if (s->next == old) {
        s->next = fresh;
        break;
      }
    }
  }
  app.currentSheet = fresh;
  old->next = nullptr;
  old->Done();
  Delete(old);
  LayoutWindows(app);
}

void NextSheet(Application& app) {
  if (app.sheetCount <= 1) return;
  SheetWindow* sheet = app.currentSheet;
  sheet->Deactivate();
  sheet->DrawCell(sheet->cursor);
  sheet = sheet->next != nullptr ? sheet->next : app.firstSheet;
  app.currentSheet = sheet;
  sheet->Activate();
  sheet->DrawCell(sheet->cursor);
}

void OpenLoad(Application& app) {
  if (app.sheetCount >= MaxOpenSheets) return;
  const StringAnswer answer = AskString("File to load", MaxFileName);
  if (answer.text.empty()) return;
  OpenSheet(app, answer.text);
}

void OpenNew(Application& app) {
  if (app.sheetCount >= MaxOpenSheets) return;
  OpenSheet(app, "");
}

void CloseFromMenu(Application& app) {
  if (app.sheetCount > 1) CloseSheet(app);
}

SheetWindow* SheetNumber(Application& app, uint8_t n) {
  if (n == 0) return nullptr;
  SheetWindow* sheet = app.firstSheet;
  for (uint8_t k = 1; sheet != nullptr && k < n; ++k) sheet = sheet->next;
  return sheet;
}

SheetWindow* LastSheet(Application& app) {
  SheetWindow* sheet = app.firstSheet;
  while (sheet != nullptr && sheet->next != nullptr) sheet = sheet->next;
  return sheet;
}

}  // namespace quorex
