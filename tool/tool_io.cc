/*
 * Reads the tool's inputs, loads sheets from them and opens its outputs, handing failures back as
 * message texts for the caller to print. LoadSheet fetches standard input through ReadInput and
 * parses the bytes, but leaves a named file to the sheet reader. Most messages are built by
 * Problem from a name that InputName or OutputName has put into words, so that - never shows up as
 * a bare dash.
 */
#include "tool/tool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <span>

#include "cells/object_stream.h"
#include "sheet/sheet_io.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

std::string WithReason(std::string message, int error) {
  if (error != 0) message += " (" + std::string(std::strerror(error)) + ")";
  return message;
}

// Appends until the end of the input. On false, errno holds the reason, and a caller must save it
// before making another system call.
bool ReadDescriptor(int fd, std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      // A signal can interrupt a read before any byte arrives; that is no failure, and the read is
      // tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string Problem(std::string_view file, std::string_view message, int error) {
  std::string text(message);
  // tolower is undefined for negative values other than EOF, hence the cast. "Cannot open file"
  // for a.qxs with ENOENT becomes "a.qxs: cannot open file (No such file or directory)".
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return WithReason(std::string(file) + ": " + text, error);
}

std::string InputName(std::string_view name) {
  return name == "-" ? std::string("standard input") : std::string(name);
}

std::string OutputName(std::string_view name) {
  return name == "-" ? std::string("standard output") : std::string(name);
}

bool ReadInput(std::string_view name, std::string& bytes, std::string& error) {
  bytes.clear();
  if (name == "-") {
    if (ReadDescriptor(STDIN_FILENO, bytes)) return true;
    error = Problem(InputName(name), "cannot read", errno);
    return false;
  }
  // A view need not end in a null byte, which open requires, so the name is copied.
  const std::string path(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Problem(path, FileStatusMessage(FileStatus::CannotOpen), errno);
    return false;
  }
  // A directory opens for reading but holds no bytes to read: it cannot be opened as a file.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // If fstat failed, st is still all zero and not a directory, so errno is the reason. It is
    // taken before close, which may change it.
    const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    error = Problem(path, FileStatusMessage(FileStatus::CannotOpen), reason);
    return false;
  }
  // The size only saves reallocations; reading still goes on to the end, so a file that grows
  // meanwhile is read correctly. Pipes and devices have no useful size.
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  const bool read = ReadDescriptor(fd, bytes);
  const int reason = errno;
  ::close(fd);
  if (!read) error = Problem(path, "cannot read", reason);
  return read;
}

Owned<Spreadsheet> LoadSheet(std::string_view name, std::string& error, bool spans,
                             int sheetIndex, FileLoad* load) {
  Owned<Spreadsheet> sheet = MakeOwned<Spreadsheet>();
  if (sheet == nullptr) {
    error = InputName(name) + ": out of memory";
    return nullptr;
  }
  // Both settings must be in place before the read below, which also recalculates the sheet.
  sheet->keepsSpans = spans;
  sheet->SetCompilesFormulas(spans);
  ReadOptions options;
  options.sheetIndex = sheetIndex;
  FileLoad read;
  if (name == "-") {
    std::string bytes;
    if (!ReadInput(name, bytes, error)) return nullptr;
    read = ReadSheetBytes(*sheet, bytes, name, options);
  } else {
    read = ReadSheetFile(*sheet, name, options);
  }
  const LoadResult result = read.result;
  // Filled before the status is judged, so the caller gets it for a refused file too, but not when
  // standard input could not be read.
  if (load != nullptr) *load = read;
  const std::string file = InputName(name);
  switch (result.status) {
    case LoadStatus::Loaded:
      break;
    case LoadStatus::CannotOpen:
    case LoadStatus::NotSheet:
      error = Problem(file, LoadStatusMessage(result.status), result.error);
      return nullptr;
    case LoadStatus::NoMemory:
      error = file + ": out of memory";
      return nullptr;
  }
  // Loaded does not mean whole: a damaged file has that status as well, with part of its cells,
  // and is refused here.
  if (result.damaged()) {
    error = Problem(file, LoadDamageMessage(result.damage)) + "; 'quorex-tool info' tells more";
    return nullptr;
  }
  return sheet;
}

bool OpenOutput(std::string_view name, SafeFile& file, std::string& error) {
  const FileResult result =
      name == "-" ? file.OpenStandardOutput() : file.Open(name, WriteModeFor(name));
  if (result.ok()) return true;
  error = Problem(OutputName(name), FileStatusMessage(result.status), result.error);
  return false;
}

std::string WriteError(std::string_view name, const FileResult& result) {
  // A write that failed for another reason than space (a closed pipe, an I/O error, a failed
  // rename) is not told as a full disk.
  const bool noSpace = result.error == 0 || result.error == ENOSPC || result.error == EDQUOT;
  if (result.status == FileStatus::DiskFull && !noSpace) {
    return Problem(OutputName(name), "write failed", result.error);
  }
  return Problem(OutputName(name), FileStatusMessage(result.status), result.error);
}

}  // namespace quorex
