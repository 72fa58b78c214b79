/*
 * Runs CsvReader over literal texts and compares the records, the status that ends the reading and
 * the line numbers. Each table case goes through ReadAll, which calls Next until it gives
 * something other than Record. A separate test steps through one text by hand, because line() has
 * to be looked at between the calls.
 */
#include "io/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorex {
namespace {

using Records = std::vector<std::vector<std::string>>;

// One text and what reading it must give. The defaults describe a text that ends without a fault,
// so only the fault cases fill in the last two fields.
struct ReaderCase {
  std::string name;
  std::string text;
  Records records;                  // the records read before the end or the fault
  CsvStatus last = CsvStatus::End;  // what ends the reading
  uint32_t faultLine = 0;           // for a fault: the line it names
};

// Next empties and refills the same vector on every call, so each record is copied into the list.
// The status that stopped the loop is handed back through last.
Records ReadAll(CsvReader& reader, CsvStatus& last) {
  Records records;
  std::vector<std::string> fields;
  while ((last = reader.Next(fields)) == CsvStatus::Record) records.push_back(fields);
  return records;
}

class CsvReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(CsvReaderCases, ReadsTheRecords) {
  const ReaderCase& c = GetParam();
  // The reader only views the text, which the test parameter keeps alive.
  CsvReader reader(c.text);
  CsvStatus last;
  EXPECT_EQ(ReadAll(reader, last), c.records);
  EXPECT_EQ(last, c.last);
  if (c.last != CsvStatus::End) {
    // After a plain end, line() still names the last record, so it is checked only for a fault.
    EXPECT_EQ(reader.line(), c.faultLine);
    std::vector<std::string> fields;
    EXPECT_EQ(reader.Next(fields), c.last) << "a fault stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReaderCases,
    ::testing::Values(
        ReaderCase{"Empty", "", {}}, ReaderCase{"CrLf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        ReaderCase{"LfAndLoneCr", "a\nb\rc", {{"a"}, {"b"}, {"c"}}},
        ReaderCase{"NoFinalLineEnd", "a,b", {{"a", "b"}}},
        ReaderCase{"EmptyFields", ",a,,\r\n", {{"", "a", "", ""}}},
        ReaderCase{"EmptyLineInside", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
        ReaderCase{"RaggedRows", "a\r\nb,c,d\r\ne,f\r\n", {{"a"}, {"b", "c", "d"}, {"e", "f"}}},
        ReaderCase{"QuotedComma", "\"a,b\",c", {{"a,b", "c"}}},
        ReaderCase{"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"", {{"say \"hi\"", "\""}}},
        ReaderCase{"EmptyQuoted", "\"\",x", {{"", "x"}}},
        ReaderCase{"LineEndsInsideQuotes", "\"1\r\n2\n3\",x\r\ny", {{"1\r\n2\n3", "x"}, {"y"}}},
        ReaderCase{"QuoteInsideUnquotedKept", "a\"b,c\"", {{"a\"b", "c\""}}},
        ReaderCase{"BlanksKept", " a , \"b\"", {{" a ", " \"b\""}}},
        ReaderCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFx,y", {{"x", "y"}}},
        ReaderCase{"ByteOrderMarkOnlyAtStart",
                   "a\n\xEF\xBB\xBF"
                   "b",
                   {{"a"},
                    {"\xEF\xBB\xBF"
                     "b"}}},
        ReaderCase{"NonLatinBytesPassThrough",
                   "\xCE\xB1\xCE\xB2,\xE2\x82\xAC",
                   {{"\xCE\xB1\xCE\xB2", "\xE2\x82\xAC"}}},
        ReaderCase{"UnclosedQuote", "a\r\nb,\"c\r\nd", {{"a"}}, CsvStatus::UnclosedQuote, 2},
        ReaderCase{"TextAfterQuote", "a\n\"x\ny\"z,w", {{"a"}}, CsvStatus::TextAfterQuote, 3}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(CsvReader, CountsRecordsAndLines) {
  CsvReader reader("a\r\n\"b\nc\"\r\nd\r\n");
  std::vector<std::string> fields;
  ASSERT_EQ(reader.Next(fields), CsvStatus::Record);
  ASSERT_EQ(reader.Next(fields), CsvStatus::Record);
  EXPECT_EQ(reader.line(), 2u);
  ASSERT_EQ(reader.Next(fields), CsvStatus::Record);
  EXPECT_EQ(reader.line(), 4u) << "the line end inside the quoted field counts";
  EXPECT_EQ(reader.records(), 3u);
}

}  // namespace
}  // namespace quorex
