/*
 * Reads standard input into a string and builds a sheet from such bytes, passing load errors and
 * damage on to the caller's message function.
 */
#include "app/standard_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "cells/object_stream.h"
#include "sheet/spreadsheet.h"

namespace quorex {

bool ReadStandardInput(std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      // A read may return less than a full buffer, so only n bytes are added and the loop goes on
      // until 0 marks the end.
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      // An interrupted read (EINTR) is not a failure and is tried again.
      return false;
    }
  }
}

LoadResult LoadSheetFromBytes(Spreadsheet& sheet, std::string_view bytes,
                              ShowErrorAndWait showError) {
  // Nothing piped in: an empty sheet, as without a name.
  if (bytes.empty()) return sheet.Init() ? LoadResult{} : LoadResult{LoadStatus::NoMemory};
  ShowProgress("Loading spreadsheet");
  ObjectStream stream(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const LoadResult result = sheet.ReadStream(stream, "");
  ClearProgress();
  if (const std::string_view message = LoadStatusMessage(result.status); !message.empty()) {
    showError(message);
  }
  if (result.damaged()) showError(LoadDamageMessage(result.damage));
  // Damage makes no difference here: constructed() alone decides.
  if (result.constructed()) {
    sheet.fileName.clear();
    sheet.changed = true;
  }
  return result;
}

}  // namespace quorex
