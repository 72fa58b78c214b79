// StandInSpooler: for tests only. While it lives, PATH holds just a scratch directory in
// which the stand-in spooler script (base/testdata/stand_in_spooler.sh) may be put as `lp`
// and/or `lpr`; the script records its arguments, its standard output and error targets and
// its input in the scratch directory. Everything is put back, and the directory removed, on
// destruction.
//
//   StandInSpooler spooler;
//   spooler.Install("lp");             // or "lpr"; none: no spooler on PATH
//   spooler.SetExitStatus(1);          // the script's exit status
//   spooler.SetReads(false);           // the script ends at once without reading
//   ... print ...
//   EXPECT_EQ(spooler.Input(), bytes);
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/test_files.h"

namespace quorex {

class StandInSpooler {
 public:
  StandInSpooler() {
    std::filesystem::create_directory(dir() / "bin");
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
    ::setenv("PATH", (dir() / "bin").c_str(), 1);
    ::setenv("QX_SPOOL_DIR", dir().c_str(), 1);
    ::unsetenv("QX_SPOOL_STATUS");
    ::unsetenv("QX_SPOOL_READ");
  }
  ~StandInSpooler() {
    if (savedPath_) {
      ::setenv("PATH", savedPath_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    ::unsetenv("QX_SPOOL_DIR");
    ::unsetenv("QX_SPOOL_STATUS");
    ::unsetenv("QX_SPOOL_READ");
  }
  StandInSpooler(const StandInSpooler&) = delete;
  StandInSpooler& operator=(const StandInSpooler&) = delete;

  // Puts the stand-in on PATH under `name`.
  void Install(const std::string& name) {
    std::filesystem::create_symlink(Script(), dir() / "bin" / name);
  }
  void SetExitStatus(int status) { ::setenv("QX_SPOOL_STATUS", std::to_string(status).c_str(), 1); }
  void SetReads(bool reads) {
    if (reads) {
      ::unsetenv("QX_SPOOL_READ");
    } else {
      ::setenv("QX_SPOOL_READ", "no", 1);
    }
  }

  // What the stand-in recorded: its name and arguments one a line, the targets of its
  // standard output and error, and its input ("" for what it never wrote).
  std::string Arguments() const { return ReadFile(dir() / "args"); }
  std::string OutputTarget() const { return ReadFile(dir() / "stdout"); }
  std::string ErrorTarget() const { return ReadFile(dir() / "stderr"); }
  std::string Input() const { return ReadFile(dir() / "input"); }
  bool Ran() const { return std::filesystem::exists(dir() / "args"); }

  const std::filesystem::path& dir() const { return scratch_.path(); }

 private:
  static std::filesystem::path Script() {
    const char* root = std::getenv("QUOREX_SOURCE_DIR");
    const std::filesystem::path base =
        root != nullptr ? std::filesystem::path(root) / "base"
                        // the header is reached through a link in the build
                        : std::filesystem::weakly_canonical(__FILE__).parent_path();
    return base / "testdata" / "stand_in_spooler.sh";
  }

  ScratchDir scratch_;
  std::optional<std::string> savedPath_;
};

}  // namespace quorex
