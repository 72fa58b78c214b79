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

std::string SystemError(int error) { return error == 0 ? "" : std::string(std::strerror(error)); }

std::string WithReason(std::string message, int error) {
  if (error != 0) message += " (" + SystemError(error) + ")";
  return message;
}

bool ReadDescriptor(int fd, std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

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
    error = WithReason(InputName(name) + ": cannot read", errno);
    return false;
  }
  const std::string path(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = WithReason(path + ": cannot open file", errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  int reason = ok ? 0 : (errno != 0 ? errno : EISDIR);
  if (S_ISDIR(st.st_mode)) reason = EISDIR;
  if (ok) {
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
    ok = ReadDescriptor(fd, bytes);
    if (!ok) reason = errno;
  }
  ::close(fd);
  if (!ok) error = WithReason(path + ": cannot read", reason);
  return ok;
}

bool LoadSheet(std::string_view name, Spreadsheet& sheet, std::string& error) {
  LoadResult result;
  if (name == "-") {
    std::string bytes;
    if (!ReadInput(name, bytes, error)) return false;
    ObjectStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 bytes.size()));
    result = sheet.ReadStream(stream, name);
  } else {
    result = sheet.ReadFile(name);
  }
  const std::string file = InputName(name);
  switch (result.status) {
    case LoadStatus::Loaded:
      break;
    case LoadStatus::CannotOpen:
      error = WithReason(file + ": cannot open file", result.error);
      return false;
    case LoadStatus::NotSheet:
      error = file + ": not a Quorex v2.0 spreadsheet file";
      return false;
    case LoadStatus::NoMemory:
      error = file + ": out of memory";
      return false;
  }
  if (result.damaged()) {
    std::string message(LoadDamageMessage(result.damage));
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
    error = file + ": " + message + "; 'quorex-tool info' tells more";
    return false;
  }
  return true;
}

bool OpenOutput(std::string_view name, SafeFile& file, std::string& error) {
  const FileResult result =
      name == "-" ? file.OpenStandardOutput() : file.Open(name, WriteModeFor(name));
  if (result.ok()) return true;
  error = WithReason(OutputName(name) + ": cannot open file", result.error);
  return false;
}

std::string WriteError(std::string_view name, const FileResult& result) {
  std::string message(FileStatusMessage(result.status));
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
  return WithReason(OutputName(name) + ": " + message, result.error);
}

}  // namespace quorex
