// FileFormat: the formats a sheet is read from and written to. A sheet remembers the one its
// file was loaded from, so that a save writes that file back in its own format.
#pragma once

#include <cstdint>

namespace quorex {

enum class FileFormat : uint8_t {
  Native,  // the program's own sheet file
  Csv,     // text, fields separated by commas (or another one-byte delimiter when read)
  Tsv,     // text, fields separated by tabs
  Xlsx,    // an Office Open XML workbook
  Ods,     // an OpenDocument spreadsheet
};

}  // namespace quorex
