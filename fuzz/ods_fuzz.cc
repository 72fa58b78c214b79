// Fuzz target for the ods reader: with a first byte below 128 the rest is the whole file;
// otherwise it is the content part of a spreadsheet whose mimetype and manifest are sound.
#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] < 128) {
    LoadAndWriteBack(rest, FileFormat::Ods);
    return 0;
  }
  const std::string book = Workbook({
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", rest},
  });
  LoadAndWriteBack(book, FileFormat::Ods);
  return 0;
}
