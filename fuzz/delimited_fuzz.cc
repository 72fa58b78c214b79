// Fuzz target for reading text in any delimited dialect: the sniffing of the delimiter, the
// decimal comma, the fields as cells (formulas parsed); what loads writes again as TSV and
// reads back.
#include "cells/sheet_file.h"
#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Bytes that the recognition takes for another format are the other targets' work. So is a
  // text whose first field, after a byte-order mark, begins as a zip or sheet file does: its
  // write-back starts with those bytes and is rightly recognised as that format.
  std::string_view start = text;
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  if (text.find('\0') != std::string_view::npos || start.starts_with("PK") ||
      start.starts_with(SheetMagic))
    return 0;
  LoadAndWriteBack(text, FileFormat::Tsv);
  return 0;
}
