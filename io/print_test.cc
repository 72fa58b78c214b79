#include "io/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/byte_sink.h"
#include "base/test_files.h"
#include "base/text_conv.h"
#include "sheet/test_sheet.h"

namespace quorex {
namespace {

// A sink that keeps only the count of bytes, the count of form feeds and the last page, for
// prints of thousands of pages.
class PageCounter : public ByteSink {
 public:
  bool Write(const void* data, std::size_t n) override {
    const char* bytes = static_cast<const char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\f') {
        ++formFeeds;
        lastPage = std::move(current);
        current.clear();
      } else {
        current += bytes[i];
      }
    }
    total += n;
    return true;
  }
  uint64_t total = 0;
  uint32_t formFeeds = 0;
  std::string lastPage;
  std::string current;
};

std::string Expected(const std::string& name) {
  const char* root = std::getenv("QUOREX_SOURCE_DIR");
  const std::filesystem::path dir =
      root != nullptr ? std::filesystem::path(root) / "io"
                      : std::filesystem::path(__FILE__).parent_path().parent_path() / "io";
  EXPECT_TRUE(std::filesystem::exists(dir / "testdata" / name)) << "missing " << name;
  return ReadFile(dir / "testdata" / name);
}

// The lines of one page (between form feeds), without their CR LF.
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = page.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(page.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class PrintTest : public SheetFixture {
 protected:
  // A sheet whose last used cell is J70, with texts at the page edges: a label that runs over
  // its neighbour, a label that runs from column H (page 1) into I (page 2), a number, and an
  // error value in the last cell, and a label that runs on past the last used column.
  void FillJ70() {
    ASSERT_TRUE(Enter("A1", "'Sales report"));
    ASSERT_TRUE(Enter("B3", "1234.5"));
    ASSERT_TRUE(Enter("H2", "'Runs over the edge"));
    ASSERT_TRUE(Enter("I1", "'Page two"));
    ASSERT_TRUE(Enter("A64", "'Row 64"));
    ASSERT_TRUE(Enter("A65", "'Row 65"));
    ASSERT_TRUE(Enter("J66", "'Runs on past J"));
    ASSERT_TRUE(Enter("J70", "1/0"));
  }

  std::string Print(PrintOptions options) {
    StringSink sink;
    EXPECT_EQ(PrintSheet(sheet, sink, options), PrintOutcome::Printed);
    return sink.bytes;
  }
};

struct LayoutCase {
  const char* name;
  bool j70;
  PrintOptions options;
  const char* expected;
};

TEST_F(PrintTest, PagesMatchTheirExpectedOutputs) {
  const LayoutCase cases[] = {
      // One page: a blank line, 64 lines of 8 blank columns, a form feed.
      {"empty sheet", false, {false, false}, "empty_plain.txt"},
      // The letters A to G centred over 7 columns, 63 rows labelled 1 to 63.
      {"empty sheet with borders", false, {false, true}, "empty_borders.txt"},
      // The character 15 first, then lines of 13 columns.
      {"empty sheet compressed", false, {true, false}, "empty_compressed.txt"},
      {"empty sheet compressed with borders", false, {true, true}, "empty_compressed_borders.txt"},
      // Four pages: A-H rows 1-64, I-P rows 1-64, A-H rows 65-128, I-P rows 65-128.
      {"J70 sheet", true, {false, false}, "j70_plain.txt"},
      // Row labels only on the first page of a band (A-G, then H-O with no label), column
      // letters only on the first band (rows 1-63); the second band is rows 64-126.
      {"J70 sheet with borders", true, {false, true}, "j70_borders.txt"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    sheet.Done();
    ASSERT_TRUE(sheet.Init());
    if (c.j70) FillJ70();
    EXPECT_EQ(Print(c.options), Expected(c.expected));
  }
}

TEST_F(PrintTest, LinesHoldAsManyWholeColumnsAsFitTheLineWidth) {
  struct Case {
    PrintOptions options;
    std::size_t width;  // of a row line: the row label and the whole columns
  } cases[] = {
      {{false, false}, 80}, {{false, true}, 76}, {{true, false}, 130}, {{true, true}, 126}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = Lines(Print(c.options));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back().size(), c.width);
  }
  // Wider columns: 6 + 30 + 30 fit 80 with borders, a third would not.
  sheet.Done();
  ASSERT_TRUE(sheet.Init(0, SheetMaxColumn, SheetMaxRow, SheetMaxDecimals, 30));
  const std::vector<std::string> lines = Lines(Print({false, true}));
  EXPECT_EQ(lines[1], std::string(6, ' ') + CentreText("A", 30) + CentreText("B", 30));
}

TEST_F(PrintTest, TheLastColumnAndRowEndTheRunWithTheRightPageCount) {
  struct Case {
    const char* cell;
    PrintOptions options;
    uint32_t pages;
    std::size_t lastRows;   // sheet rows on the last page
    std::string lastLabel;  // the label of the last page's last row
    std::size_t lastWidth;  // characters of the last page's row lines
  } cases[] = {
      // 65535 rows in bands of 64: 1024 pages, the last holds rows 65473-65535.
      {"A65535", {false, false}, 1024, 63, "", 80},
      // Bands of 63: 1040 full bands and one of the 15 rows 65521-65535.
      {"A65535", {false, true}, 1041, 15, "65535 ", 76},
      // 65535 columns, 8 a page: 8192 pages, the last holds the 7 columns CRXI-CRXO.
      {"CRXO1", {false, false}, 8192, 64, "", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    sheet.Done();
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter(c.cell, "'x"));
    PageCounter counter;
    PrintRun run(sheet, counter, c.options);
    EXPECT_EQ(run.Run(), PrintOutcome::Printed);
    EXPECT_EQ(run.pages(), c.pages);
    EXPECT_EQ(counter.formFeeds, c.pages);
    EXPECT_TRUE(counter.current.empty());
    const std::vector<std::string> lines = Lines(counter.lastPage);
    ASSERT_EQ(lines.size(), c.lastRows + 1);  // the blank line first
    EXPECT_EQ(lines.back().substr(0, c.lastLabel.size()), c.lastLabel);
    EXPECT_EQ(lines.back().size(), c.lastWidth);
  }
  // The cell in CRXO shows at the end of the last page's first row.
  sheet.Done();
  ASSERT_TRUE(sheet.Init());
  ASSERT_TRUE(Enter("CRXO1", "'x"));
  PageCounter counter;
  PrintSheet(sheet, counter, {});
  EXPECT_EQ(Lines(counter.lastPage)[1], std::string(60, ' ') + "x" + std::string(9, ' '));
}

TEST_F(PrintTest, BeforePageSeesEveryPageNumberAndStopsAfterThePageBefore) {
  FillJ70();
  std::vector<uint32_t> seen;
  StringSink sink;
  const PrintOutcome outcome = PrintSheet(sheet, sink, {}, [&](uint32_t page) {
    seen.push_back(page);
    return page < 3;
  });
  EXPECT_EQ(outcome, PrintOutcome::Stopped);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
  const std::string all = Print({});
  const std::size_t secondFormFeed = all.find('\f', all.find('\f') + 1);
  EXPECT_EQ(sink.bytes, all.substr(0, secondFormFeed + 1));
}

TEST_F(PrintTest, AFailedWriteEndsTheRunAtOnce) {
  FillJ70();
  const std::string all = Print({});
  const std::size_t firstFormFeed = all.find('\f');
  struct Case {
    const char* name;
    std::size_t limit;
  } cases[] = {
      {"the leading blank line", 0},
      {"a row line", 500},
      {"the form feed", firstFormFeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink sink(c.limit);
    PrintRun run(sheet, sink, {});
    EXPECT_EQ(run.Run(), PrintOutcome::WriteFailed);
    EXPECT_EQ(run.pages(), 0u);
    EXPECT_EQ(sink.bytes, all.substr(0, sink.bytes.size()));
    EXPECT_LE(sink.bytes.size(), c.limit);
  }
  // A failed compressed-mode character is reported by the first line.
  StringSink none(0);
  EXPECT_EQ(PrintSheet(sheet, none, {true, false}), PrintOutcome::WriteFailed);
}

}  // namespace
}  // namespace quorex
