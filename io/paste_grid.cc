// Splitting a pasted text into rows and fields.
#include "io/paste_grid.h"

#include <algorithm>

#include "io/csv_reader.h"

namespace quorex {

namespace {

// The text without one line end at its very end.
std::string_view WithoutFinalLineEnd(std::string_view text) {
  if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
  if (text.ends_with('\n') || text.ends_with('\r')) return text.substr(0, text.size() - 1);
  return text;
}

// The lines of a text, split at CR LF, LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

}  // namespace

std::size_t PasteGrid::Columns() const {
  std::size_t columns = 0;
  for (const std::vector<std::string>& row : rows) columns = std::max(columns, row.size());
  return columns;
}

PasteGrid SplitPaste(std::string_view text) {
  PasteGrid grid;
  const std::string_view body = WithoutFinalLineEnd(text);
  const bool tabs = body.find('\t') != std::string_view::npos;
  if (!tabs && body.find_first_of("\r\n") == std::string_view::npos && body.size() == text.size()) {
    grid.oneLine = true;
    grid.line = std::string(text);
    return grid;
  }
  if (!tabs) {
    CsvReader reader(body);
    std::vector<std::string> fields;
    CsvStatus status;
    while ((status = reader.Next(fields)) == CsvStatus::Record) grid.rows.push_back(fields);
    if (status == CsvStatus::End) return grid;
    grid.rows.clear();  // no good CSV: each line is one field
  }
  for (std::string_view line : Lines(body)) {
    std::vector<std::string>& row = grid.rows.emplace_back();
    if (!tabs) {
      row.emplace_back(line);
      continue;
    }
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos;
         start = tab + 1) {
      row.emplace_back(line.substr(start, tab - start));
    }
    row.emplace_back(line.substr(start));
  }
  return grid;
}

}  // namespace quorex
