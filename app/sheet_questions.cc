// A sheet window's loading and saving for the commands: the progress messages, the error
// line and the save question around the model's non-interactive ReadFile and WriteFile.
#include <functional>
#include <string>

#include "app/sheet_window.h"
#include "base/utility.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "console/terminal_gone.h"
#include "io/native_file.h"

namespace quorex {
namespace {

// File names typed at the prompts are at most 79 characters.
constexpr uint16_t MaxTypedName = 79;

}  // namespace

LoadResult SheetWindow::Load(std::string_view name, ShowErrorAndWait showError) {
  quorex::ShowProgress("Loading spreadsheet");
  const LoadResult result = ReadNativeFile(*this, name, showError);
  if (result.constructed()) ResetView();
  quorex::ClearProgress();
  if (const std::string_view message = LoadStatusMessage(result.status); !message.empty()) {
    showError(message);
  }
  if (result.damaged()) showError(LoadDamageMessage(result.damage));
  return result;
}

bool SheetWindow::SaveTo(std::string_view name, ShowErrorAndWait showError) {
  quorex::ShowProgress("Saving spreadsheet");
  const SaveResult result = WriteNativeFile(*this, name);
  quorex::ClearProgress();
  if (!result.ok()) {
    if (const std::string_view message = SaveStatusMessage(result.status); !message.empty()) {
      showError(message);
    }
    return false;
  }
  fileName = std::string(name);
  SetChanged(false);
  return true;
}

SaveAnswer SheetWindow::AskSave(ShowErrorAndWait showError,
                                 const std::function<bool(std::string_view name)>& saveAs) {
  if (!changed) return SaveAnswer::Saved;
  // A question that ended because the terminal went away is no answer: the sheet is kept
  // (Failed) for the rescue file, never given up.
  const bool save = AskYesNo("Save spreadsheet").yes;
  if (TerminalGone()) return SaveAnswer::Failed;
  if (!save) return SaveAnswer::Declined;
  std::string name = fileName;
  // After a yes, ESC at the name or at the overwrite question stops the save and cancels the
  // command that asked, so that the work the user wanted saved is never thrown away.
  for (;;) {
    if (name.empty()) {
      const StringAnswer answer = AskString("File to save", MaxTypedName);
      if (TerminalGone()) return SaveAnswer::Failed;
      if (answer.cancelled) return SaveAnswer::Cancelled;
      name = answer.text;
      if (name.empty()) return SaveAnswer::Declined;
    }
    if (!FileExists(name)) break;
    const YesNoAnswer overwrite = AskYesNo("The file exists.  Overwrite it");
    if (TerminalGone()) return SaveAnswer::Failed;
    if (overwrite.cancelled) return SaveAnswer::Cancelled;
    if (overwrite.yes) break;
    name.clear();  // no: ask for another name
  }
  const bool saved = saveAs ? saveAs(name) : SaveTo(name, showError);
  return saved ? SaveAnswer::Saved : SaveAnswer::Failed;
}

}  // namespace quorex
