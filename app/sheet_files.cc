#include "app/sheet_files.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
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
  FileLoad load = ReadSheetFile(sheet, name);
  if (load.result.status == LoadStatus::Loaded && load.sheetNames.size() > 1) {
    // A workbook of several sheets: the first is read; another is read in its place.
    ClearProgress();
    const auto count = static_cast<int32_t>(load.sheetNames.size());
    const NumberAnswer answer = AskNumber(WhichSheetQuestion(load.sheetNames), 1, count);
    if (answer.ok && answer.number != 1) {
      sheet.Done();
      ShowProgress("Loading spreadsheet");
      ReadOptions options;
      options.sheetIndex = answer.number - 1;
      load = ReadSheetFile(sheet, name, options);
    }
  }
  return Finish(sheet, load);
}

std::string WhichSheetQuestion(const std::vector<std::string>& names) {
  // The message line holds the question and a short answer: the names are cut to fit.
  constexpr std::size_t Room = 62;
  std::string question = "Which sheet (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string entry = (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " + names[i];
    if (question.size() + entry.size() + 1 > Room) {
      question += i == 0 ? "1-" : ", ... ";
      question += std::to_string(names.size());
      break;
    }
    question += entry;
  }
  return question + ")";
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
  // The sheet's new name is made before anything is written, so that a save that succeeded
  // takes it without asking for memory; a question's or a message's text that cannot be had
  // ends the save as one short of memory does (reported once), the old file kept.
  try {
    std::string newName(name);
    if (!FormatKeepsWholeSheet(format) && !sheet.valuesOnlyAgreed) {
      const std::string question =
          std::string(FormatName(format)) + " keeps values only: save anyway";
      if (!AskYesNo(question).yes) return false;
      sheet.valuesOnlyAgreed = true;
    }
    ShowProgress("Saving spreadsheet");
    std::string lost;
    const SaveResult result = WriteSheetFile(sheet, name, format, WriteMode::Replace, &lost);
    ClearProgress();
    if (!result.ok()) {
      if (const std::string_view message = SaveStatusMessage(result.status); !message.empty()) {
        ShowError(message);
      }
      return false;
    }
    sheet.fileName = std::move(newName);
    sheet.fileFormat = format;
    sheet.SetChanged(false);
    if (!lost.empty()) ShowError(lost);
    return true;
  } catch (const std::bad_alloc&) {
    ClearProgress();
    ReportAllocFailure(1);
    return false;
  }
}

SaveAnswer AskSaveSheet(SheetWindow& sheet) {
  return sheet.AskSave(ShowError, [&](std::string_view name) {
    return SaveSheetAs(sheet, name, SaveFormatFor(sheet, name));
  });
}

}  // namespace quorex
