// The reader is a cursor over the text: pos_ is the next byte to read and currentLine_ the
// line it is on. Between records pos_ stands at the first byte of a record (or the end).
#include "io/csv_reader.h"

namespace quorex {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view CsvStatusMessage(CsvStatus status) {
  switch (status) {
    case CsvStatus::UnclosedQuote:
      return "a quoted field is not closed";
    case CsvStatus::TextAfterQuote:
      return "text after the closing quote of a field";
    case CsvStatus::Record:
    case CsvStatus::End:
      return "";
  }
  return "";
}

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
  if (text_.starts_with(ByteOrderMark)) pos_ = ByteOrderMark.size();
}

void CsvReader::SkipLineEnd() {
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++currentLine_;
}

bool CsvReader::ReadQuoted(std::string& field) {
  const uint32_t startLine = currentLine_;
  for (;;) {
    const std::size_t quote = text_.find('"', pos_);
    if (quote == std::string_view::npos) {
      line_ = startLine;
      fault_ = CsvStatus::UnclosedQuote;
      return false;
    }
    for (std::size_t i = pos_; i < quote; ++i) {
      // Count the lines inside the field: a CR LF is one line end, as is a lone CR or LF.
      if (text_[i] == '\n' ||
          (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
        ++currentLine_;
      }
    }
    field.append(text_, pos_, quote - pos_);
    pos_ = quote + 1;
    if (pos_ < text_.size() && text_[pos_] == '"') {  // a doubled quote
      field += '"';
      ++pos_;
      continue;
    }
    if (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd()) {
      line_ = currentLine_;
      fault_ = CsvStatus::TextAfterQuote;
      return false;
    }
    return true;
  }
}

CsvStatus CsvReader::Next(std::vector<std::string>& fields) {
  fields.clear();
  if (fault_ != CsvStatus::Record) return fault_;
  if (pos_ >= text_.size()) return CsvStatus::End;
  line_ = currentLine_;
  for (;;) {
    std::string& field = fields.emplace_back();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      if (!ReadQuoted(field)) {
        fields.clear();
        return fault_;
      }
    } else {
      std::size_t end = pos_;
      while (end < text_.size() && text_[end] != delimiter_ && text_[end] != '\r' &&
             text_[end] != '\n') {
        ++end;
      }
      field.assign(text_, pos_, end - pos_);
      pos_ = end;
    }
    // pos_ is now at a comma, a line end or the end of the text.
    if (pos_ >= text_.size()) break;
    if (text_[pos_] == delimiter_) {
      ++pos_;
      continue;
    }
    SkipLineEnd();
    break;
  }
  ++records_;
  return CsvStatus::Record;
}

}  // namespace quorex
