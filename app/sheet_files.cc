#include "app/sheet_files.h"

#include <string>

#include "console/message_line.h"
#include "console/prompts.h"
#include "io/sheet_formats.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

// Shows what a load met, in the order it matters to the user.
void ShowLoadTrouble(const FileLoad& load) {
  if (load.unreportedNoMemory) ShowError("Out of memory");
  if (const std::string_view message = LoadStatusMessage(load.result.status); !message.empty()) {
    ShowError(message);
  }
  if (load.result.damaged()) ShowError(LoadDamageMessage(load.result.damage));
  if (!load.lost.empty() && load.result.constructed()) ShowError(load.lost);
}

LoadResult Finish(SheetWindow& sheet, const FileLoad& load) {
  ClearProgress();
  if (load.result.constructed()) sheet.fileFormat = load.format;
  ShowLoadTrouble(load);
  return load.result;
}

}  // namespace

LoadResult LoadSheetFile(SheetWindow& sheet, std::string_view name) {
  ShowProgress("Loading spreadsheet");
  return Finish(sheet, ReadSheetFile(sheet, name));
}

LoadResult LoadSheetBytes(SheetWindow& sheet, std::string_view bytes) {
  ShowProgress("Loading spreadsheet");
  const FileLoad load = ReadSheetBytes(sheet, bytes, "");
  const LoadResult result = Finish(sheet, load);
  if (result.constructed()) {
    sheet.fileName.clear();
    sheet.changed = result.status == LoadStatus::Loaded && !bytes.empty();
  }
  return result;
}

FileFormat SaveFormatFor(const SheetWindow& sheet, std::string_view name) {
  if (!sheet.fileName.empty() && name == sheet.fileName) return sheet.fileFormat;
  return FormatForName(name);
}

bool SaveSheetAs(SheetWindow& sheet, std::string_view name, FileFormat format) {
  if (!FormatKeepsWholeSheet(format) && !sheet.valuesOnlyAgreed) {
    const std::string question = std::string(FormatName(format)) + " keeps values only: save anyway";
    if (!AskYesNo(question).yes) return false;
    sheet.valuesOnlyAgreed = true;
  }
  ShowProgress("Saving spreadsheet");
  const SaveResult result = WriteSheetFile(sheet, name, format);
  ClearProgress();
  if (!result.ok()) {
    if (const std::string_view message = SaveStatusMessage(result.status); !message.empty()) {
      ShowError(message);
    }
    return false;
  }
  sheet.fileName = std::string(name);
  sheet.fileFormat = format;
  sheet.SetChanged(false);
  return true;
}

SaveAnswer AskSaveSheet(SheetWindow& sheet) {
  return sheet.AskSave(ShowError, [&](std::string_view name) {
    return SaveSheetAs(sheet, name, SaveFormatFor(sheet, name));
  });
}

}  // namespace quorex
