// The file commands.
#include "app/file_commands.h"

#include <string>

#include "app/application.h"
#include "app/sheet_files.h"
#include "app/sheet_windows.h"
#include "base/memory.h"
#include "base/utility.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "sheet/history.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

// File names typed at the prompts are at most 79 characters.
constexpr uint16_t MaxTypedName = 79;

// Shows a re-created sheet, now current, from its first cell.
void ShowFromStart(SheetWindow* fresh) {
  fresh->SetLeftColumn(1);
  fresh->SetTopRow(1);
  fresh->Redraw();
  fresh->Activate();
  fresh->DrawCell(fresh->cursor);
}

}  // namespace

void LoadFile(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  const std::string name = AskString("File to load", MaxTypedName).text;
  if (name.empty()) return;
  if (SaveKeepsSheet(AskSaveSheet(*sheet))) return;
  // Owned until it is in the list: a load stopped by a library container's lack of memory
  // takes the half-read sheet along.
  Owned<SheetWindow> loaded = MakeOwned<SheetWindow>();
  if (loaded == nullptr) return;
  const LoadResult result = LoadSheetFile(*loaded, name);
  if (!result.constructed()) return;
  SheetWindow* fresh = loaded.release();
  ReplaceCurrentSheet(app, fresh);
  fresh->SetChanged(false);
  if (result.damaged()) {
    // Only part of the file is in the sheet: a save must ask for a name.
    fresh->fileName.clear();
    fresh->SetChanged(true);
  }
  ShowFromStart(fresh);
}

void SaveFile(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  if (sheet->fileName.empty()) {
    WriteFile(app);
    return;
  }
  SaveSheetAs(*sheet, sheet->fileName, sheet->fileFormat);
}

void WriteFile(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  const std::string name = AskString("File to save", MaxTypedName).text;
  if (name.empty()) return;
  if (FileExists(name) && !AskYesNo("The file exists.  Overwrite it").yes) return;
  SaveSheetAs(*sheet, name, SaveFormatFor(*sheet, name));
  sheet->ShowFileName();
}

void ZapSheet(Application& app) {
  SheetWindow* sheet = app.currentSheet;
  if (sheet == nullptr) return;
  if (SaveKeepsSheet(AskSaveSheet(*sheet))) return;
  {
    // Emptied in place, so that its history keeps what it held and Zap can be undone.
    ChangeStep step(*sheet, StepDrawing::Window, CellPos{1, 1});
    if (!sheet->Zap()) {
      step.Cancel();
      return;
    }
  }
  // The emptied sheet has no unsaved changes.
  sheet->SetChanged(false);
  ShowFromStart(sheet);
}

}  // namespace quorex
