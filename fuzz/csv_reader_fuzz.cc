// Fuzz target for the CSV reader (io/): any bytes are read to the end or to a fault
// without a crash, and the records read, written again as CSV and read back, are the same
// records. The fields also go through the UTF-8 to code page 437 conversion and the number
// reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437_text.h"
#include "io/csv_reader.h"
#include "io/csv_writer.h"
#include "io/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::string>> records;
  {
    CsvReader reader(text);
    std::vector<std::string> fields;
    while (reader.Next(fields) == CsvStatus::Record) records.push_back(fields);
  }
  std::string written;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) written += ',';
      AppendCsvField(written, record[i]);
      uint32_t unmapped = 0;
      const std::string cp437 = Cp437OfUtf8(record[i], unmapped);
      if (cp437.size() > record[i].size()) std::abort();
      if (const std::optional<Real> value = ReadSignedNumber(record[i])) {
        if (!ReadSignedNumber(ShortestNumberText(*value)).has_value()) std::abort();
      }
    }
    written += CsvLineEnd;
  }
  // A first field that starts with a byte-order mark would lose it when read again.
  if (written.starts_with("\xEF\xBB\xBF")) return 0;
  CsvReader again(written);
  std::vector<std::string> fields;
  for (const auto& record : records) {
    if (again.Next(fields) != CsvStatus::Record || fields != record) std::abort();
  }
  if (again.Next(fields) != CsvStatus::End) std::abort();
  return 0;
}
