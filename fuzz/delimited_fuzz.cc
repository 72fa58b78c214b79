// Fuzz target for reading text in any delimited dialect: the sniffing of the delimiter, the
// decimal comma, the fields as cells (formulas parsed); what loads writes again as TSV and
// reads back.
#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Bytes that the recognition takes for another format are the other targets' work.
  if (text.find('\0') != std::string_view::npos || text.starts_with("PK")) return 0;
  LoadAndWriteBack(text, FileFormat::Tsv);
  return 0;
}
