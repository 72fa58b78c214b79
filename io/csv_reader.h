// CsvReader: the records of a CSV text, field by field, as RFC 4180 reads them, with the
// leniency other programs' files need:
// - a UTF-8 byte-order mark at the very start is skipped;
// - records end with CR LF, LF or a lone CR; a line end at the very end starts no record;
// - a field that starts with '"' is quoted: it runs to the next '"' that is not doubled
//   (a doubled "" is one '"'), and commas and line ends inside it belong to the field; after
//   its closing quote only a comma, a line end or the end of the text may follow;
// - any other field runs to the next comma or line end, quotes inside it kept as they are;
// - records may have different numbers of fields (ragged rows); an empty line is a record
//   of one empty field.
// The reader owns nothing: the text must outlive it. Fields are handed out as bytes; the
// caller decides what their encoding means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorex {

enum class CsvStatus : uint8_t {
  Record,          // a record was read into the fields
  End,             // no record is left
  UnclosedQuote,   // a quoted field runs to the end of the text
  TextAfterQuote,  // something other than a comma or a line end follows a closing quote
};

// The message for a fault ("" for Record and End).
std::string_view CsvStatusMessage(CsvStatus status);

class CsvReader {
 public:
  // Fields are separated by `delimiter` (a comma for CSV, a tab for TSV, or any other one
  // byte but '"', CR and LF) where the description above says comma.
  explicit CsvReader(std::string_view text, char delimiter = ',');

  // Reads the next record into fields (emptied first). After a fault the reader stays at it:
  // every further call gives the same fault.
  CsvStatus Next(std::vector<std::string>& fields);

  // The line (from 1) on which the last record read, or the fault, begins; a fault inside a
  // field names the line where that field begins.
  uint32_t line() const { return line_; }
  // Records read so far.
  uint32_t records() const { return records_; }
  // Bytes of the text read so far (for progress).
  std::size_t offset() const { return pos_; }

 private:
  // Reads a quoted field from just after its opening quote; false on a fault.
  bool ReadQuoted(std::string& field);
  // Steps over a line end at pos_ (CR LF, LF or CR), counting the line.
  void SkipLineEnd();
  bool AtLineEnd() const {
    return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n');
  }

  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  uint32_t currentLine_ = 1;  // the line pos_ is on
  uint32_t line_ = 1;
  uint32_t records_ = 0;
  CsvStatus fault_ = CsvStatus::Record;  // Record while there is none
};

}  // namespace quorex
