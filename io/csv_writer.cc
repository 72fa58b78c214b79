/*
 * Scans a field once and appends it unchanged when it can stand bare, otherwise copies it byte by
 * byte between quotes.
 */
#include "io/csv_writer.h"

namespace quorex {

void AppendCsvField(std::string& out, std::string_view field, char delimiter) {
  const char special[] = {delimiter, '"', '\r', '\n'};
  // The size is passed because the array has no terminating zero.
  if (field.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace quorex
