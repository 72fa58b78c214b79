/*
 * Finds the help file and shows it. ShowHelp turns the program's directory into an ordered list of
 * paths, takes the first readable one and hands it to the viewer. An unknown directory only
 * shortens the list, while an empty path ends the call without showing anything.
 */
#include "app/help.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/sheet_windows.h"
#include "app/text_viewer.h"
#include "console/screen.h"

namespace quorex {

namespace {

bool IsReadableFile(const std::string& name) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. A directory opens for
  // reading too, so the type is checked as well, on the handle already open.
  const int handle = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
  ::close(handle);
  return regular;
}

}  // namespace

std::vector<std::string> HelpFileCandidates(const std::string& programDir) {
  std::vector<std::string> names{HelpFileName};
  if (!programDir.empty()) {
    const std::filesystem::path dir(programDir);
    names.push_back((dir / HelpFileName).string());
    // Needs programDir without a trailing slash: the parent of "/opt/q/bin" is "/opt/q", but that
    // of "/opt/q/bin/" is "/opt/q/bin".
    names.push_back((dir.parent_path() / "share" / "quorex" / HelpFileName).string());
  }
#ifdef QUOREX_DATA_DIR
  names.push_back((std::filesystem::path(QUOREX_DATA_DIR) / HelpFileName).string());
#endif
  return names;
}

std::string FirstReadableFile(std::span<const std::string> names) {
  for (const std::string& name : names) {
    if (IsReadableFile(name)) return name;
  }
  return "";
}

std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return program.parent_path().string();
}

void ShowHelp(Application& app) {
  const std::string path = FirstReadableFile(HelpFileCandidates(ProgramDirectory()));
  if (path.empty()) return;
  // Copied before the viewer runs, because a resize there changes the screen state.
  const uint8_t rows = ScreenState().rows;
  const uint8_t columns = ScreenState().columns;
  ViewTextFile(HelpFileName, path);
  if (ScreenState().rows != rows || ScreenState().columns != columns) LayoutWindows(app);
}

}  // namespace quorex
