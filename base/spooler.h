// SpoolerPipe: the system's printer as a byte sink. The bytes go through a pipe to the print
// spooler, `lp -s` (or `lpr` when there is no `lp`), found on PATH and started without a
// shell and without any argument of the user's. The spooler's standard output and error go
// to /dev/null, so it can never write over the screen; its exit status is waited for.
//
//   SpoolerPipe printer;
//   if (printer.Open() == SpoolerStatus::Ok) { printer.Write(bytes, n); ok = printer.Close(); }
//
// SIGPIPE is ignored from the first Open on (the spooler gets it back at its default), so a
// spooler that ends early makes a write fail instead of ending the program.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "base/byte_sink.h"
#include "base/output_wait.h"

namespace quorex {

enum class SpoolerStatus : uint8_t {
  Ok,
  NotFound,     // neither lp nor lpr is on PATH
  CannotStart,  // found, but the pipe or the process could not be made
};

// The message for a spooler that is not installed.
inline constexpr char NoPrinterMessage[] = "No printer: neither lp nor lpr is installed";

// The path of the first executable regular file called `program` in the directories of
// PATH (an empty entry is the current directory; no PATH: the system's default search
// path), or "" when there is none.
std::string FindOnPath(const std::string& program);

class SpoolerPipe final : public ByteSink {
 public:
  SpoolerPipe() = default;
  // Closes the pipe and waits for the spooler when it is still open.
  ~SpoolerPipe() override;
  SpoolerPipe(const SpoolerPipe&) = delete;
  SpoolerPipe& operator=(const SpoolerPipe&) = delete;

  // The procedure the writes, and the wait for the spooler's end, wait through when the
  // spooler takes nothing (base/output_wait.h). A write it gives up fails; a wait for the end
  // it gives up ends the spooler (SIGKILL). cancelled() then tells.
  void SetOutputWait(OutputWait wait) { wait_ = std::move(wait); }
  bool cancelled() const { return cancelled_; }

  // Starts the spooler with its standard input on a new pipe. Opened once.
  SpoolerStatus Open();
  // Writes the n bytes to the pipe. False when they could not all be written (the spooler
  // ended, the pipe broke) or an earlier write failed; nothing more is written after that.
  bool Write(const void* data, std::size_t n) override;
  // Closes the pipe (the spooler sees the end of its input) and waits for the spooler to
  // end. True only when every write succeeded and the spooler exited with status 0.
  bool Close();

  bool isOpen() const { return pipe_ >= 0; }

 private:
  int pipe_ = -1;     // the writing end
  pid_t child_ = -1;  // the spooler while it runs
  bool failed_ = false;
  bool cancelled_ = false;
  OutputWait wait_;
};

}  // namespace quorex
