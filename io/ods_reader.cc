// One pass over content.xml serves both the table names and the chosen table's cells; when the
// chosen index is past the last table, a second pass reads the first. Column widths come from
// the automatic styles that precede the tables.
#include "io/ods_reader.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "io/number_text.h"
#include "io/xml_reader.h"

namespace quorex {
namespace {

constexpr std::string_view OdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

// The repeat count in the named attribute, at least 1: a missing, empty or zero count gives 1.
// Reading stops at the first character that is no digit, and once the number is above 10000000, so
// the result stays below about 100 million and cannot overflow 32 bits.
uint32_t Repeat(const XmlAttributes& a, std::string_view name) {
  bool found = false;
  const std::string_view text = a.Get(name, &found);
  if (!found) return 1;
  uint32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || n > 10000000) break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n == 0 ? 1 : n;
}

// A length ("0.889in", "2.258cm", "25mm", "64pt") in characters of about 0.1 inch.
double Characters(std::string_view length) {
  // strtod needs a terminated string, and the unit is whatever it leaves unread. Inches and
  // unknown units pass through unchanged: "2.258cm" is 0.889 inch and gives 8.89 characters. Text
  // without a number gives 0.
  const std::string text(length);
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  const std::string_view unit(end);
  double inches = number;
  if (unit == "cm") inches = number / 2.54;
  if (unit == "mm") inches = number / 25.4;
  if (unit == "pt") inches = number / 72;
  if (unit == "pc") inches = number / 6;
  return inches * 10;
}

// Days from 1899-12-30 (day 0 of the serial numbers) to the date "YYYY-MM-DD[Thh:mm:ss]".
std::optional<Real> DateSerial(std::string_view text) {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0;
  double ss = 0;
  const std::string s(text);
  // The number of fields read tells the forms apart: 3 for a bare date, 5 or 6 with a time.
  const int got = std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &m, &d, &hh, &mm, &ss);
  if (got < 3 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // Days from the civil date to 1970-01-01, then to 1899-12-30.
  const int yy = y - (m <= 2 ? 1 : 0);
  // Years are counted from March, so that a leap day is the last day of its year, and grouped into
  // eras of 400 years, which have 146097 days each. The -399 makes the division round down for
  // negative years.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, the era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 is 0, and the serial number becomes 25569.
  const long days = static_cast<long>(era) * 146097 + doe - 719468;
  Real serial = static_cast<Real>(days + 25569);
  // The time is a fraction of a day: T12:00:00 adds 43200 / 86400 = 0.5. Missing seconds count as
  // 0.
  if (got >= 5) serial += (hh * 3600.0L + mm * 60.0L + static_cast<Real>(ss)) / 86400.0L;
  return serial;
}

// Takes the XML events of content.xml and passes the table numbered index on to the import. Start
// gathers styles and a cell's attributes, Text its characters, and End stores the finished cell or
// repeats the finished row. Other top-level tables only add their names. A refusal by the import
// sets stop_, which ends the parse.
class Content : public XmlHandler {
 public:
  Content(WorkbookImport& import, int index) : import_(import), index_(index) {}

  void Start(std::string_view name, const XmlAttributes& a) override {
    // Styles are noted outside tables only, and must have been seen before the columns and cells
    // that name them.
    if (depth_ == 0) NoteStyle(name, a);
    if (name == "style" && a.Get("family") == "table-column") {
      style_ = std::string(a.Get("name"));
    } else if (name == "table-column-properties" && !style_.empty()) {
      widths_[style_] = Characters(a.Get("column-width"));
    } else if (name == "table" && depth_ == 0) {
      names.emplace_back(a.Get("name"));
      // The name was just added, so its index is the size less one. With an index past the last
      // table this is never true and nothing is imported.
      reading_ = static_cast<int>(names.size()) - 1 == index_;
      row_ = 0;
      column_ = 0;
    }
    // Counted up after the checks above, which need the depth outside the table, and before the
    // one below, where 1 means directly inside a top-level table. The contents of nested tables
    // are skipped that way.
    if (name == "table") ++depth_;
    if (!reading_ || depth_ != 1) return;
    if (name == "table-column") {
      const uint32_t n = Repeat(a, "number-columns-repeated");
      const auto width = widths_.find(std::string(a.Get("style-name")));
      for (uint32_t k = 0; k < n && column_ < MaxColumns; ++k) {
        ++column_;
        if (width != widths_.end() && !import_.Width(column_, width->second)) stop_ = true;
      }
      if (n > MaxColumns) column_ = MaxColumns;
    } else if (name == "table-row") {
      // Only remembered here: the row can be repeated once its cells are known, at its end tag.
      rowRepeat_ = Repeat(a, "number-rows-repeated");
      ++row_;
      column_ = 0;
      rowStart_ = true;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      inCell_ = true;
      // The attributes are kept in members until the end tag, because the paragraphs with the
      // shown text come in between. Covered cells take the same path, so the columns after them
      // keep their places.
      cellRepeat_ = Repeat(a, "number-columns-repeated");
      type_ = std::string(a.Get("value-type"));
      bool has = false;
      value_ = std::string(a.Get("value", &has));
      if (type_ == "date") value_ = std::string(a.Get("date-value"));
      if (type_ == "boolean") value_ = std::string(a.Get("boolean-value"));
      formula_ = std::string(a.Get("formula"));
      const auto format = cellFormats_.find(std::string(a.Get("style-name")));
      format_ = format != cellFormats_.end() ? format->second : std::optional<CellFormat>();
      stringValue_ = std::string(a.Get("string-value", &hasStringValue_));
      text_.clear();
      paragraphs_ = 0;
    } else if (name == "p" && inCell_) {
      // Paragraphs are joined by a newline, with none before the first: the paragraphs "a" and "b"
      // give "a\nb".
      if (paragraphs_++ > 0) text_ += '\n';
      inText_ = true;
    } else if (name == "s" && inText_) {
      // Stands for a run of spaces: a count of 3 gives three, a missing count one.
      text_.append(Repeat(a, "c"), ' ');
    } else if (name == "tab" && inText_) {
      text_ += '\t';
    } else if (name == "line-break" && inText_) {
      text_ += '\n';
    }
  }
  void End(std::string_view name) override {
    // Forgetting the current style at its end tag keeps later elements from being added to it.
    if (name == "number-style" || name == "currency-style") dataStyle_.clear();
    if (name == "style") cellStyle_.clear();
    if (name == "table") {
      --depth_;
      // Only the end of the outer table ends the reading; a nested one just lowers the depth.
      if (depth_ == 0) reading_ = false;
      return;
    }
    if (!reading_ || depth_ != 1) return;
    if (name == "p") {
      inText_ = false;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      inCell_ = false;
      if (!Cell()) stop_ = true;
    } else if (name == "table-row") {
      // Repeated rows: only those with a cell repeat it; empty ones move the row on.
      if (rowRepeat_ > 1) {
        if (rowHadCell_) {
          // Starts at 1 because the first copy was stored cell by cell as it was read. A repeat of
          // 3 adds two more rows, up to MaxRows.
          for (uint32_t k = 1; k < rowRepeat_ && row_ < MaxRows && !stop_; ++k) {
            ++row_;
            for (const Pending& p : rowCells_) {
              if (!Store(p.col, p)) stop_ = true;
            }
          }
        } else {
          // Start has already counted the first of these rows. From row 4 a repeat of 1000 moves
          // on to 1003, and the next row begins at 1004.
          row_ += rowRepeat_ - 1;
        }
      }
      rowCells_.clear();
      rowHadCell_ = false;
    }
  }
  void Text(std::string_view text) override {
    // Appends, as spaces, tabs and line breaks have elements of their own that split a paragraph's
    // text. Characters outside a paragraph are dropped.
    if (inText_) text_ += text;
  }
  bool Stop() const override { return stop_; }

  std::vector<std::string> names;

 private:
  // A cell's data copied out of the members, which the next cell overwrites, so that a repeated
  // row can store it again.
  struct Pending {
    uint32_t col;
    std::string type, value, formula, text;
    bool hasStringValue;
    std::optional<CellFormat> format;
  };

  // A number format that has a counterpart here: digits after the point, grouping, a
  // currency symbol (shown as the dollar); a cell style naming one, with its alignment.
  struct DataStyle {
    int decimals = 0;
    bool commas = false, dollar = false, plain = true;
  };
  // Ties the elements together by order: a number belongs to the data style last opened, a
  // paragraph property to the cell style last opened, and a cell style finds its data style only
  // if that came earlier.
  void NoteStyle(std::string_view name, const XmlAttributes& a) {
    if (name == "number-style" || name == "currency-style") {
      dataStyle_ = std::string(a.Get("name"));
      dataStyles_[dataStyle_] = DataStyle{0, false, name == "currency-style", true};
    } else if (!dataStyle_.empty() && name == "number") {
      DataStyle& d = dataStyles_[dataStyle_];
      d.decimals = 0;
      for (const char c : a.Get("decimal-places")) {
        // Stops after at most three digits, so a huge count cannot overflow; anything above 15 is
        // turned down below.
        if (c < '0' || c > '9' || d.decimals > 99) break;
        d.decimals = d.decimals * 10 + (c - '0');
      }
      d.commas = a.Get("grouping") == "true";
    } else if (!dataStyle_.empty() && (name == "scientific-number" || name == "fraction")) {
      dataStyles_[dataStyle_].plain = false;
    } else if (name == "style" && a.Get("family") == "table-cell") {
      cellStyle_ = std::string(a.Get("name"));
      const auto data = dataStyles_.find(std::string(a.Get("data-style-name")));
      // Scientific and fraction formats and those with more than 15 decimals get no entry, and
      // cells of such a style are stored without a format.
      if (data != dataStyles_.end() && data->second.plain && data->second.decimals <= 15) {
        cellFormats_[cellStyle_] = CellFormat::Of(data->second.decimals, JustifyRight,
                                                  data->second.dollar, data->second.commas);
      }
    } else if (name == "paragraph-properties" && !cellStyle_.empty()) {
      const auto format = cellFormats_.find(cellStyle_);
      const std::string_view align = a.Get("text-align");
      // Other alignments leave the format right-justified, as it was made.
      if (format != cellFormats_.end() && (align == "center" || align == "start")) {
        const CellFormat f = format->second;
        format->second = CellFormat::Of(
            f.decimals(), align == "center" ? JustifyCentre : JustifyLeft, f.dollar(), f.commas());
      }
    }
  }

  bool Store(uint32_t col, const Pending& p) {
    // Formulas come first because a formula cell also carries a value type, which here only
    // decides how its cached result is passed on.
    if (!p.formula.empty()) {
      if (p.type == "string") {
        const std::string& cached = p.hasStringValue ? p.value : p.text;
        return import_.Formula(col, row_, p.formula, 0, &cached);
      }
      const std::optional<Real> number =
          p.type == "date" ? DateSerial(p.value) : ReadSignedNumber(p.value);
      if (p.type == "boolean") {
        return import_.Formula(col, row_, p.formula, p.value == "true" ? 1 : 0, nullptr);
      }
      // A result that cannot be read as a number is passed on as 0.
      return import_.Formula(col, row_, p.formula, number.value_or(0), nullptr, p.format);
    }
    if (p.type == "float" || p.type == "percentage" || p.type == "currency") {
      const std::optional<Real> number = ReadSignedNumber(p.value);
      // An unreadable number is not lost: the text the cell shows is stored in its place.
      return number ? import_.Number(col, row_, *number, p.format)
                    : import_.Text(col, row_, p.text);
    }
    if (p.type == "date") {
      const std::optional<Real> serial = DateSerial(p.value);
      return serial ? import_.Number(col, row_, *serial) : import_.Text(col, row_, p.text);
    }
    if (p.type == "time") return import_.Text(col, row_, p.text);
    if (p.type == "boolean") return import_.Number(col, row_, p.value == "true" ? 1 : 0);
    if (p.type == "string") return import_.Text(col, row_, p.hasStringValue ? p.value : p.text);
    // A cell without a formula whose type is none of these is skipped, which is no reason to stop
    // the import.
    return true;
  }

  bool Cell() {
    Pending p{0, type_, value_, formula_, text_, hasStringValue_, format_};
    // From here on a string cell's value is its string-value attribute, which Store prefers to the
    // paragraphs' text.
    if (p.type == "string" && hasStringValue_) p.value = stringValue_;
    const bool empty = p.type.empty() && p.formula.empty();
    const uint32_t first = column_ + 1;
    // Moves on before the test for empty cells, since these take up columns too. After column 2 a
    // repeat of 3 covers columns 3 to 5.
    column_ += cellRepeat_;
    if (empty) return true;
    rowHadCell_ = true;
    for (uint32_t c = first; c <= column_ && c <= MaxColumns; ++c) {
      p.col = c;
      if (!Store(c, p)) return false;
      // Copies are kept only for rows that repeat. There is one for each column stored, so End
      // need not expand the column repeat again.
      if (rowRepeat_ > 1) rowCells_.push_back(p);
    }
    return true;
  }

  WorkbookImport& import_;
  int index_;
  int depth_ = 0;
  bool reading_ = false, inCell_ = false, inText_ = false, stop_ = false;
  bool rowStart_ = false, rowHadCell_ = false, hasStringValue_ = false;
  // Row and column are those last reached, counted from 1; 0 means none yet.
  uint32_t row_ = 0, column_ = 0, rowRepeat_ = 1, cellRepeat_ = 1, paragraphs_ = 0;
  std::string style_, type_, value_, formula_, stringValue_, text_;
  std::map<std::string, double> widths_;
  std::string dataStyle_, cellStyle_;
  std::map<std::string, DataStyle> dataStyles_;
  std::map<std::string, CellFormat> cellFormats_;
  std::optional<CellFormat> format_;
  std::vector<Pending> rowCells_;
};

// True when content.xml was read to its end or the import stopped it on purpose.
bool Parse(const ZipReader& zip, Content& content) {
  XmlReader reader(content);
  const bool read = zip.Read("content.xml", [&](std::string_view piece) {
    // A stop is no failure of the data, so it must not be reported to the archive reader as one.
    return reader.Feed(piece, false) || reader.stopped();
  });
  // Tested before the read result, so that a wanted stop never counts as damage.
  if (reader.stopped()) return true;
  // The empty last piece marks the end of the input, which the reader must accept as well.
  return read && reader.Feed({}, true);
}

}  // namespace

bool IsOdsSpreadsheet(const ZipReader& zip) {
  std::string mimetype;
  return zip.ReadAll("mimetype", mimetype, 256) && mimetype == OdsMimetype;
}

// Gives the names of the tables found and the index of the one read. A negative index means the
// first table.
void ReadOds(const ZipReader& zip, int index, WorkbookImport& import,
             std::vector<std::string>& sheetNames, int& indexRead) {
  if (index < 0) index = 0;
  Content content(import, index);
  const bool parsed = Parse(zip, content);
  sheetNames = content.names;
  // With three tables and index 5 the first pass found only names and passed no cells on, so the
  // second pass starts with an import still untouched.
  if (parsed && index > 0 && static_cast<std::size_t>(index) >= content.names.size() &&
      !content.names.empty()) {
    // Past the last table: the first one, read in a second pass.
    Content first(import, 0);
    indexRead = 0;
    if (!Parse(zip, first)) import.Damaged();
  } else {
    indexRead = index;
    // Damage already recorded by the import is kept, as it tells the cause more closely.
    if (!parsed && import.damage() == LoadDamage::None) import.Damaged();
  }
  // One table was read, the others are reported as not loaded. The test for an empty list keeps
  // the unsigned size - 1 from wrapping round.
  if (!sheetNames.empty()) import.SheetsNotLoaded(sheetNames.size() - 1);
}

}  // namespace quorex
