#include "app/rescue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/sheet_window.h"
#include "console/program_end.h"
#include "console/terminal_gone.h"

namespace quorex {
namespace {

// The most numbered names tried in one directory.
constexpr int MaxRescueNames = 99;

// Writes the sheet to base.rescue, base-2.rescue, ...: the name written, or empty when the
// directory takes none (anything but a name that is taken ends the search there).
std::string WriteNumbered(SheetWindow& sheet, const std::string& base) {
  for (int n = 1; n <= MaxRescueNames; ++n) {
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".rescue";
    const SaveResult result = sheet.WriteFile(name, WriteMode::CreateNew);
    if (result.ok()) return name;
    if (result.status != SaveStatus::CannotOpen || result.error != EEXIST) return {};
  }
  return {};
}

}  // namespace

RescueReport RescueChangedSheets() {
  RescueReport report;
  for (SheetWindow* sheet = application.firstSheet; sheet != nullptr; sheet = sheet->next) {
    if (!sheet->changed || !sheet->initialised()) continue;
    const std::string base = sheet->fileName.empty()
                                 ? "unnamed-" + std::to_string(sheet->number)
                                 : sheet->fileName;
    std::string written = WriteNumbered(*sheet, base);
    const char* home = std::getenv("HOME");
    if (written.empty() && home != nullptr && *home != '\0') {
      written = WriteNumbered(*sheet, std::string(home) + "/" + base.substr(base.rfind('/') + 1));
    }
    if (written.empty()) {
      report.lost.push_back(base);
    } else {
      report.written.push_back(written);
    }
  }
  return report;
}

std::string RescueMessage(const RescueReport& report) {
  std::string text;
  const auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  };
  if (!report.written.empty()) {
    text = "quorex: the terminal went away; unsaved changes written to " + list(report.written);
  }
  if (!report.lost.empty()) {
    text += (text.empty() ? "quorex: the terminal went away; " : "; ") +
            std::string("no rescue file could be written for ") + list(report.lost);
  }
  return text;
}

void EndWithoutTerminal() {
  const std::string message = RescueMessage(RescueChangedSheets());
  // The terminal is put back (as far as it is there) before the message is printed.
  RunProgramEndHooks();
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  EndProgram(128 + TerminalGoneSignal());
}

}  // namespace quorex
