// The Print command of a sheet: its three questions, the progress of the pages and the
// messages of what went wrong. The pages and the outputs are sheet/print.h and
// sheet/print_output.h.
#include <cstdint>
#include <new>
#include <string>

#include "app/sheet_window.h"
#include "base/memory.h"
#include "base/utility.h"
#include "console/keyboard.h"
#include "console/message_line.h"
#include "console/prompts.h"
#include "io/print_output.h"

namespace quorex {

namespace {

// The longest output name typed.
constexpr uint16_t MaxOutputName = 79;

// True when ESC is among the keys typed while the pages ran; the other keys are dropped,
// as keys typed during a long command are.
bool EscapeTyped() {
  bool escape = false;
  while (const std::optional<KeyCode> key = GetPressedKey()) escape = *key == Key::Esc || escape;
  return escape;
}

// The page being printed, for the progress message shown again after a question.
uint32_t pagePrinted = 0;

void ShowPage() { quorex::ShowProgress("Printing page " + std::to_string(pagePrinted)); }

// Shows the page about to be printed; ESC typed during the page before stops the print.
bool NextPage(uint32_t page) {
  if (page > 1 && EscapeTyped()) return false;
  pagePrinted = page;
  ShowPage();
  return true;
}

int64_t printerPatienceMs = PrinterPatienceMs;

// While the output takes no bytes: ESC stops the print, the progress stays shown, and after
// printerPatienceMs without progress the user is asked whether to keep waiting (again after
// as long once more).
OutputWait PrinterWait() {
  return [askedAt = int64_t{0}, given = false](int64_t stalledMs) mutable {
    // Once given up, every later wait of the same print (the spooler's end) is given up too.
    if (given) return false;
    if (stalledMs < askedAt) askedAt = 0;  // the output took bytes since
    if (EscapeTyped()) return !(given = true);
    ProgressTick();
    if (stalledMs - askedAt < printerPatienceMs) return true;
    const YesNoAnswer keep = AskYesNo("The printer does not respond: keep waiting");
    if (!keep.yes) return !(given = true);
    askedAt = stalledMs;
    ShowPage();
    return true;
  };
}

}  // namespace

void SetPrinterPatienceMs(int64_t ms) { printerPatienceMs = ms; }

namespace {

// The print's questions, then the print of `sheet` (SheetWindow::Print's contract).
void AskAndPrint(const SheetWindow& sheet, ShowErrorAndWait showError) {
  std::string name;
  for (;;) {
    const StringAnswer answer = AskString("File to print to (ENTER = Printer)", MaxOutputName);
    if (answer.cancelled) return;
    name = answer.text;
    if (IsPrinterName(name) || !FileExists(name)) break;
    const YesNoAnswer overwrite = AskYesNo("The file exists.  Overwrite it");
    if (overwrite.cancelled) return;
    if (overwrite.yes) break;
  }
  const YesNoAnswer compressed = AskYesNo("Compress the printing");
  if (compressed.cancelled) return;
  const YesNoAnswer borders = AskYesNo("Print the borders");
  if (borders.cancelled) return;

  const PrintStatus status =
      PrintToOutput(sheet, name, {compressed.yes, borders.yes}, NextPage, PrinterWait());
  quorex::ClearProgress();
  const std::string_view message = PrintStatusMessage(status);
  if (!message.empty()) showError(message);
}

}  // namespace

void SheetWindow::Print(ShowErrorAndWait showError) const {
  // The questions' texts are strings: one that cannot be had ends the print before it
  // starts, reported once (the print itself reports its own lack of memory).
  try {
    AskAndPrint(*this, showError);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
  }
}

}  // namespace quorex
