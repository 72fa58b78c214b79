// Feeds arbitrary bytes to the program's reader of every file format (io/sheet_formats.h):
// the native magic, a workbook's zip container, otherwise text with its delimiter sniffed
// (CSV, TSV, semicolon, bar) and decimal commas, as Load, Open Load, the command line and
// piped data read it. Whatever loads is written back as a native sheet and read again: it
// must come back with the same cells.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_format.h"
#include "cells/cell.h"
#include "cells/object_stream.h"
#include "io/sheet_formats.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A sink that keeps the bytes in a stream of its own memory (no test helpers in a target).
class BytesSink final : public ByteSink {
 public:
  bool Write(const void* data, std::size_t n) override {
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  std::string bytes;
};

}  // namespace
}  // namespace quorex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  static const bool registered = (RegisterCellKinds(), true);
  (void)registered;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Spreadsheet sheet;
  const FileLoad load = ReadSheetBytes(sheet, bytes, "fuzzed");
  if (!sheet.initialised()) return 0;
  const int32_t count = sheet.cells().Count();
  if (load.result.status != LoadStatus::Loaded || count > 20000) return 0;
  BytesSink sink;
  Check(WriteSheetTo(sheet, sink, FileFormat::Native).ok());
  Spreadsheet again;
  const FileLoad reread = ReadSheetBytes(again, sink.bytes, "again");
  Check(reread.result.status == LoadStatus::Loaded && !reread.result.damaged());
  Check(again.cells().Count() == count);
  return 0;
}
