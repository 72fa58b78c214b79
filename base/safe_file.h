// SafeFile: the one writer for every file the program writes (sheets, print files, the
// tool's output, the rescue files). A write that fails never harms what was there before.
//
//   SafeFile file;
//   FileResult result = file.Open(name, WriteMode::Replace);
//   if (result.ok()) { file.Write(bytes, n); ...; result = file.Commit(); }
//   // result.status: FileStatus::CannotOpen or DiskFull on failure, nothing harmed
//
// Modes:
// - Replace: the bytes go to a new temporary file `.NAME.quorex-XXXXXX` (mkstemp) in the
//   directory of the file finally written; Commit flushes, fsyncs, renames it over the target
//   and fsyncs the directory. A symbolic link is followed to the file it points to (a
//   dangling link creates that file), but only where the kernel's rule for sticky,
//   world-writable directories would follow it (the link is the user's or the directory
//   owner's, or the directory is not sticky and world-writable); otherwise CannotOpen. An existing
//   target keeps its permission bits (and its owner and group where the user may set them); a new
//   file gets 0666 minus the umask. Refused with CannotOpen before anything is written when the
//   target exists but is not a regular file, when the user may not write it (access W_OK), when the
//   user may not write its directory, or when the directory or the target is append-only or
//   immutable (no rename could put the file in place); a rename refused all the same is CannotOpen.
// - CreateNew: as Replace, but the name must not exist in any form (not even as a link), and
//   Commit never replaces a file that appeared meanwhile.
// - Direct: an existing character device or FIFO, written in place (no temporary file);
//   anything else is refused with CannotOpen. Opening never blocks: a FIFO without a reader
//   is refused. Standard output is opened with OpenStandardOutput.
//
// On every failure, and when a SafeFile is destroyed or abandoned without a Commit, the
// temporary file is removed and the old target is byte for byte as it was. SIGXFSZ and
// SIGPIPE are ignored from the first Open on, so a file-size limit or a closed pipe makes a
// write fail (DiskFull) instead of ending the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/byte_sink.h"
#include "base/output_wait.h"

namespace quorex {

enum class WriteMode : uint8_t {
  Replace,    // a regular file, created or replaced whole by Commit
  CreateNew,  // a regular file that must not exist yet
  Direct,     // an existing character device or FIFO, written in place
};

enum class FileStatus : uint8_t {
  Ok,
  CannotOpen,  // refused, or the file could not be made: nothing was written
  DiskFull,    // a write, flush, fsync, close or rename failed: nothing was replaced
};

struct FileResult {
  FileStatus status = FileStatus::Ok;
  int error = 0;  // the system's error number behind a failure (0 when there is none)

  bool ok() const { return status == FileStatus::Ok; }
};

// The user's message for a failed status: "Cannot open file" or "Disk full" ("" for Ok).
std::string_view FileStatusMessage(FileStatus status);

// Direct for a name that is (or whose link leads to) an existing character device or FIFO,
// otherwise Replace: the mode a file chosen by the user (a print file) is written in.
WriteMode WriteModeFor(std::string_view name);

class SafeFile final : public ByteSink {
 public:
  SafeFile() = default;
  // Abandons the file unless it was committed.
  ~SafeFile() override;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Opens `name` (a POSIX path used as given) for writing in `mode`. On failure nothing is
  // left behind and the SafeFile stays closed. It may be opened again after a Commit or
  // an Abandon.
  FileResult Open(std::string_view name, WriteMode mode);
  // The permission bits a file created new gets from the next Open on (Replace of a name
  // that does not exist, CreateNew), exactly, instead of 0666 minus the umask: a rescue file
  // takes its sheet's file's bits, so that a private sheet's copy stays private.
  void SetNewFileMode(unsigned permissions) {
    newFileMode_ = static_cast<int>(permissions & 07777);
  }

  // The procedure a Direct write waits through when the device or FIFO takes no bytes
  // (base/output_wait.h); a write it gives up fails with the error ECANCELED.
  void SetOutputWait(OutputWait wait) { wait_ = std::move(wait); }

  // Opens the program's standard output (a copy of descriptor 1) as a Direct file.
  FileResult OpenStandardOutput();

  // Writes n bytes after the ones before (buffered). False once anything failed: the
  // failure (DiskFull) is kept for Commit, and nothing more is written.
  bool Write(const void* data, std::size_t n) override;

  // Finishes the file: writes out the buffer, fsyncs, closes and (Replace, CreateNew) puts
  // the temporary file in the target's place and fsyncs the directory. Ok only when all of
  // that succeeded; otherwise the first failure, with the temporary file removed. A failed
  // fsync of the directory after the rename is told as DiskFull too (the new file is in place
  // but might not survive a crash). The SafeFile is closed afterwards either way.
  FileResult Commit();
  // Closes without finishing: the temporary file is removed, the target untouched.
  void Abandon();

  // The path finally written: the name with symbolic links followed (empty before Open).
  const std::string& target() const { return target_; }
  bool isOpen() const { return handle_ >= 0; }
  // The first failure of a write so far (Ok while every write succeeded).
  const FileResult& failure() const { return failure_; }

 private:
  FileResult OpenDirect(const std::string& name);
  FileResult OpenTemporary(const std::string& name, WriteMode mode);
  bool Flush();
  FileResult Fail(FileStatus status, int error);

  int handle_ = -1;
  WriteMode mode_ = WriteMode::Replace;
  FileResult failure_;        // the first failure of a write
  std::string target_;        // the file finally written
  std::string temporary_;     // the temporary file (Replace, CreateNew) while open
  std::size_t buffered_ = 0;  // bytes waiting in buffer_
  int newFileMode_ = -1;      // the bits of a new file; -1: 0666 minus the umask
  OutputWait wait_;           // what a Direct write waits through
  std::array<uint8_t, 16 * 1024> buffer_{};
};

}  // namespace quorex
