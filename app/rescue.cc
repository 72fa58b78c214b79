#include "app/rescue.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/sheet_window.h"
#include "base/rescue_reserve.h"
#include "base/safe_file.h"
#include "console/program_end.h"
#include "console/terminal_gone.h"
#include "io/native_file.h"

namespace quorex {
namespace {

// The most numbered names tried in one directory.
constexpr int MaxRescueNames = 99;

// The permission bits of a sheet's rescue file: those of its own file, so that the copy of a
// private sheet is as private; 0600 for a sheet without a file (or one that cannot be read).
unsigned RescueMode(const SheetWindow& sheet) {
  struct stat info {};
  if (!sheet.fileName.empty() && ::stat(sheet.fileName.c_str(), &info) == 0) {
    return info.st_mode & 0777;
  }
  return 0600;
}

// Writes the sheet to a new file `name` with the given bits: true when it was written; else
// `taken` says whether the name was in use.
bool WriteNew(SheetWindow& sheet, const std::string& name, unsigned mode, bool& taken) {
  taken = false;
  SafeFile file;
  file.SetNewFileMode(mode);
  const FileResult opened = file.Open(name, WriteMode::CreateNew);
  if (!opened.ok()) {
    taken = opened.error == EEXIST;
    return false;
  }
  if (!WriteNativeTo(sheet, file).ok()) return false;  // abandoned when `file` goes
  const FileResult committed = file.Commit();
  taken = !committed.ok() && committed.error == EEXIST;
  return committed.ok();
}

// Writes the sheet to base.rescue, base-2.rescue, ...: the name written, or empty when the
// directory takes none (anything but a name that is taken ends the search there).
std::string WriteNumbered(SheetWindow& sheet, const std::string& base, unsigned mode) {
  for (int n = 1; n <= MaxRescueNames; ++n) {
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".rescue";
    bool taken = false;
    if (WriteNew(sheet, name, mode, taken)) return name;
    if (!taken) return {};
  }
  return {};
}

// What ended the program, for the message: a hang-up is the terminal going away; the other
// ending signals were sent by someone.
std::string EndingReason(int signal) {
  switch (signal) {
    case SIGTERM:
      return "ended by SIGTERM";
    case SIGINT:
      return "ended by SIGINT";
    case SIGQUIT:
      return "ended by SIGQUIT";
    default:
      return "the terminal went away";
  }
}

// The line for standard error: what ended the program (`why`) and the files.
std::string ComposeMessage(const RescueReport& report, std::string_view why) {
  std::string text;
  const auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  };
  const std::string reason = "quorex: " + std::string(why) + "; ";
  if (!report.written.empty()) {
    text = reason + "unsaved changes written to " + list(report.written);
  }
  if (!report.lost.empty()) {
    text += (text.empty() ? reason : "; ") + std::string("no rescue file could be written for ") +
            list(report.lost);
  }
  return text;
}

}  // namespace

RescueReport RescueChangedSheets(Application& app) {
  RescueReport report;
  for (SheetWindow* sheet = app.firstSheet; sheet != nullptr; sheet = sheet->next) {
    if (!sheet->changed || !sheet->initialised()) continue;
    const std::string base =
        sheet->fileName.empty() ? "unnamed-" + std::to_string(sheet->number) : sheet->fileName;
    const unsigned mode = RescueMode(*sheet);
    std::string written = WriteNumbered(*sheet, base, mode);
    const char* home = std::getenv("HOME");
    if (written.empty() && home != nullptr && *home != '\0') {
      written =
          WriteNumbered(*sheet, std::string(home) + "/" + base.substr(base.rfind('/') + 1), mode);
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
  return ComposeMessage(report, EndingReason(TerminalGoneSignal()));
}

namespace {

Application* terminatingApplication = nullptr;

[[noreturn]] void RescueOnTerminate() {
  static bool entered = false;
  if (!entered && terminatingApplication != nullptr) {
    entered = true;
    BeginRescue();
    ReleaseRescueReserve();
    try {
      const RescueReport report = RescueChangedSheets(*terminatingApplication);
      RunProgramEndHooks();
      const std::string message = ComposeMessage(report, "a fatal error");
      if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
      RunProgramEndHooks();
    }
  }
  std::abort();
}

}  // namespace

void InstallRescueOnTerminate(Application& app) {
  terminatingApplication = &app;
  std::set_terminate(RescueOnTerminate);
}

void EndWithoutTerminal(Application& app) {
  // From here on further ending signals are ignored: only SIGKILL can cut the rescue short.
  BeginRescue();
  // The room kept for this: the sheets may have taken all there was.
  ReleaseRescueReserve();
  const std::string message = RescueMessage(RescueChangedSheets(app));
  // The terminal is put back (as far as it is there) before the message is printed.
  RunProgramEndHooks();
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  EndProgram(128 + TerminalGoneSignal());
}

}  // namespace quorex
