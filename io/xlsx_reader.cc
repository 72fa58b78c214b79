// The parts are read with streaming handlers (io/xml_reader.h); only the shared strings and
// the styles are kept whole, since cells refer to them by index.
#include "io/xlsx_reader.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "io/number_text.h"
#include "io/xml_reader.h"

namespace quorex {
namespace {


// Feeds a part of the archive to a handler. False when the part is missing, damaged or
// malformed.
bool Parse(const ZipReader& zip, const std::string& name, XmlHandler& handler) {
  // A handler that stops early counts as a success whatever the archive reports afterwards, since
  // it has what it wanted or has noted its own fault. Otherwise both the archive read and the
  // closing empty feed must succeed; the latter tells the XML reader that the input has ended, so
  // a document that breaks off is noticed.
  XmlReader reader(handler);
  const bool read = zip.Read(name, [&](std::string_view piece) {
    return reader.Feed(piece, false) || reader.stopped();
  });
  if (reader.stopped()) return true;
  return read && reader.Feed({}, true);
}

// "AB12" as column and row (from 1); false for anything else.
bool ParseReference(std::string_view r, uint32_t& col, uint32_t& row) {
  std::size_t i = 0;
  col = 0;
  // Letters are digits in base 26 without a zero: AB is 1 * 26 + 2 = 28. The bound keeps the
  // product within 32 bits; letters left over after it then fail the digit test below.
  while (i < r.size() && r[i] >= 'A' && r[i] <= 'Z' && col < 1000000) {
    col = col * 26 + static_cast<uint32_t>(r[i] - 'A' + 1);
    ++i;
  }
  if (i == 0 || i == r.size()) return false;
  row = 0;
  for (; i < r.size(); ++i) {
    // The bound is tested before multiplying, so row reaches 1000000009 at most and cannot
    // overflow. Such rows are left for the import to count as outside the sheet.
    if (r[i] < '0' || r[i] > '9' || row > 100000000) return false;
    row = row * 10 + static_cast<uint32_t>(r[i] - '0');
  }
  return col > 0 && row > 0;
}

// Reads the leading digits and stops at the first other character: "12x" gives 12, and empty text
// gives 0. It also stops once n is above 100000000, so the result always fits in 32 bits.
uint32_t ToNumber(std::string_view text) {
  uint32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || n > 100000000) return n;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n;
}

// A number format code as this program's format, where one says the same: digits after
// the point, thousands separators, a dollar; nothing for dates, percentages, texts and
// anything else.
std::optional<CellFormat> FormatOfCode(std::string_view code, int justify) {
  // Only the part before the first semicolon is used, which is the one for positive numbers.
  code = code.substr(0, code.find(';'));
  if (code.empty() || code == "General") return std::nullopt;
  bool dollar = false, commas = false, digit = false;
  // Stays -1 until a point is seen, so that digits before the point are not counted. "#,##0.00"
  // sets commas, then the point sets 0 and the two zeros make it 2.
  int decimals = -1;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // A bracketed group is skipped whole: [Red] changes nothing, while [$$-409] sets the dollar.
    // Setting i to the closing bracket lets the loop's own step move past it.
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) return std::nullopt;
      if (code.substr(i, 3) == "[$$") dollar = true;
      i = close;
      continue;
    }
    if (c == '"' || c == '\\') {
      if (c == '"') {
        const std::size_t close = code.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        if (code.substr(i + 1, close - i - 1).find('$') != std::string_view::npos) dollar = true;
        i = close;
      } else {
        // The character after a backslash is literal, so it is skipped and never reaches the
        // switch; only a dollar there matters.
        if (i + 1 < code.size() && code[i + 1] == '$') dollar = true;
        ++i;
      }
      continue;
    }
    switch (c) {
      case '$':
        dollar = true;
        break;
      case ',':
        commas = true;
        break;
      case '.':
        decimals = 0;
        break;
      case '0':
      case '#':
        digit = true;
        if (decimals >= 0) ++decimals;
        break;
      case ' ':
      case '-':
      case '(':
      case ')':
      case '_':
      case '*':
        break;
      default:
        return std::nullopt;  // dates, times, percentages, exponents, texts
    }
  }
  // A code without a digit place, such as a lone quoted text, shows no number and so has no
  // counterpart.
  if (!digit || decimals > 15) return std::nullopt;
  return CellFormat::Of(decimals < 0 ? 0 : decimals, justify, dollar, commas);
}

// The built-in number formats that have a counterpart.
std::optional<std::string_view> BuiltinCode(uint32_t id) {
  switch (id) {
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 5:
    case 6:
      return "$#,##0";
    case 7:
    case 8:
      return "$#,##0.00";
    default:
      return std::nullopt;
  }
}

// Looks for the main part of a plain or a macro-enabled workbook, and stops the parse at the first
// match, so the rest of the list is not read.
class ContentTypes : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name != "Override") return;
    const std::string_view type = a.Get("ContentType");
    if (type.find("spreadsheetml.sheet.main+xml") != std::string_view::npos ||
        type.find("ms-excel.sheet.macroEnabled.main+xml") != std::string_view::npos) {
      workbook = true;
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  bool Stop() const override { return workbook; }
  bool workbook = false;
};

// Both lists grow together, so names[i] and ids[i] belong to the same sheet, in the order of the
// workbook. The id leads through Relations to the sheet's part.
class Workbook : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "sheet") {
      names.emplace_back(a.Get("name"));
      ids.emplace_back(a.Get("id"));
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  std::vector<std::string> names, ids;
};

// Maps a relation's id to its target as written; PartName turns that into a name in the archive.
// If an id occurs twice, the later target wins.
class Relations : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "Relationship") targets[std::string(a.Get("Id"))] = std::string(a.Get("Target"));
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  std::map<std::string, std::string> targets;
};

class SharedStrings : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes&) override {
    if (name == "si") {
      // Each si element takes an index, even one without text, because cells refer to strings by
      // position.
      strings.emplace_back();
    } else if (name == "t") {
      inText = true;
    } else if (name == "rPh") {
      inPhonetic = true;
    }
  }
  void End(std::string_view name) override {
    if (name == "t") inText = false;
    if (name == "rPh") inPhonetic = false;
  }
  void Text(std::string_view text) override {
    // Appends, because a string with mixed formatting is spread over several t elements and text
    // can arrive in pieces. Phonetic readings sit in t elements too and are left out.
    if (inText && !inPhonetic && !strings.empty()) strings.back() += text;
  }
  std::vector<std::string> strings;
  bool inText = false, inPhonetic = false;
};

// Collects number format codes and cell styles; nothing is translated until FormatOf is asked, so
// the order of the two in the part does not matter.
class Styles : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "numFmt") {
      codes[ToNumber(a.Get("numFmtId"))] = std::string(a.Get("formatCode"));
    } else if (name == "cellXfs") {
      // Other lists in the part hold xf elements as well. Only those in cellXfs may be added, as a
      // cell's style number is an index into that list.
      inCellXfs = true;
    } else if (name == "xf" && inCellXfs) {
      styles.push_back({ToNumber(a.Get("numFmtId")), JustifyRight});
    } else if (name == "alignment" && inCellXfs && !styles.empty()) {
      // Belongs to the xf added last. Any alignment other than left or center keeps the right
      // justification given there.
      const std::string_view h = a.Get("horizontal");
      if (h == "left") styles.back().justify = JustifyLeft;
      if (h == "center") styles.back().justify = JustifyCentre;
    }
  }
  void End(std::string_view name) override {
    if (name == "cellXfs") inCellXfs = false;
  }
  void Text(std::string_view) override {}

  std::optional<CellFormat> FormatOf(uint32_t style) const {
    if (style >= styles.size()) return std::nullopt;
    const uint32_t id = styles[style].numFmt;
    // A code from the file comes before the built-in one with the same id. If it has no
    // counterpart the cell gets no format, without a second try at the built-in code.
    if (const auto found = codes.find(id); found != codes.end()) {
      return FormatOfCode(found->second, styles[style].justify);
    }
    if (const auto code = BuiltinCode(id)) return FormatOfCode(*code, styles[style].justify);
    return std::nullopt;
  }

  struct Style {
    uint32_t numFmt;
    int justify;
  };
  std::map<uint32_t, std::string> codes;
  std::vector<Style> styles;
  bool inCellXfs = false;
};

// Gathers the pieces of one cell between the start and the end of its c element, then Cell hands
// them to the import. field_ points at the string that text is being added to, and is null outside
// v, f and t, so blanks between elements are dropped. The strings and styles are held by reference
// and must be complete before the first cell.
class SheetCells : public XmlHandler {
 public:
  SheetCells(WorkbookImport& import, const SharedStrings& strings, const Styles& styles)
      : import_(import), strings_(strings), styles_(styles) {}

  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "c") {
      inCell_ = true;
      value_.clear();
      formula_.clear();
      inline_.clear();
      hasFormula_ = false;
      uint32_t col = 0, row = 0;
      // The position goes to locals first, since a failed parse may leave them half filled. A cell
      // without a usable reference takes the column after the previous one.
      if (ParseReference(a.Get("r"), col, row)) {
        col_ = col;
        row_ = row;
      } else {
        ++col_;
      }
      type_ = std::string(a.Get("t"));
      style_ = ToNumber(a.Get("s"));
    } else if (name == "row") {
      const uint32_t r = ToNumber(a.Get("r"));
      // A row without a number follows the one before. col_ starts at 0, so a first cell without a
      // reference lands in column 1.
      row_ = r != 0 ? r : row_ + 1;
      col_ = 0;
    } else if (name == "v" && inCell_) {
      field_ = &value_;
    } else if (name == "f" && inCell_) {
      field_ = &formula_;
      hasFormula_ = true;
    } else if (name == "t" && inCell_) {
      field_ = &inline_;
    } else if (name == "col") {
      const uint32_t first = ToNumber(a.Get("min")), last = ToNumber(a.Get("max"));
      // A missing width reads as 0, which turns negative once the padding is taken off below, and
      // the import then ignores it. A width of 20.71 gives 20.
      const double width = std::strtod(std::string(a.Get("width")).c_str(), nullptr);
      // The last column often stands for every column to the sheet's end.
      for (uint32_t c = first; c <= last && c <= MaxColumns && c - first < 1024; ++c) {
        // The stored width holds the cell's padding of about 0.71 of a character.
        if (!import_.Width(c, width - 0.71)) stop_ = true;
      }
    }
  }
  void End(std::string_view name) override {
    if (name == "v" || name == "f" || name == "t") {
      field_ = nullptr;
    } else if (name == "c" && inCell_) {
      inCell_ = false;
      // False means that the import has noted a fault. Setting stop_ ends the parse early, and
      // Parse reports that as a success, so the import's own fault stands.
      if (!Cell()) stop_ = true;
    }
  }
  void Text(std::string_view text) override {
    if (field_ != nullptr) *field_ += text;
  }
  bool Stop() const override { return stop_; }

 private:
  bool Cell() {
    const std::optional<CellFormat> format = styles_.FormatOf(style_);
    const std::optional<Real> number = ReadSignedNumber(value_);
    // Formulas come first because the type of such a cell describes its cached result, not the
    // formula. An f element without text falls through to the cached value, as in a plain cell.
    if (hasFormula_ && !formula_.empty()) {
      if (type_ == "str" || type_ == "s") {
        std::string text = value_;
        if (type_ == "s") text = StringAt(value_);
        // The import gets a pointer to this local text, which lives only until the call returns.
        return import_.Formula(col_, row_, formula_, 0, &text, format);
      }
      return import_.Formula(col_, row_, formula_, number.value_or(0), nullptr, format);
    }
    if (type_ == "s") return import_.Text(col_, row_, StringAt(value_));
    if (type_ == "inlineStr") return import_.Text(col_, row_, inline_);
    if (type_ == "str") return import_.Text(col_, row_, value_);
    if (type_ == "e") return import_.Error(col_, row_);
    if (value_.empty()) return true;  // a cell with a style only
    if (type_ == "b") return import_.Number(col_, row_, value_ == "1" ? 1 : 0, format);
    // Content that does not read as a number is kept as a label rather than dropped.
    if (!number) return import_.Text(col_, row_, value_);
    return import_.Number(col_, row_, *number, format);
  }
  std::string StringAt(const std::string& index) const {
    const uint32_t i = ToNumber(index);
    // An index past the end gives empty text, for which the import stores no cell.
    return i < strings_.strings.size() ? strings_.strings[i] : std::string();
  }

  WorkbookImport& import_;
  const SharedStrings& strings_;
  const Styles& styles_;
  bool inCell_ = false, hasFormula_ = false, stop_ = false;
  uint32_t col_ = 0, row_ = 0, style_ = 0;
  std::string type_, value_, formula_, inline_;
  std::string* field_ = nullptr;
};

// A relation's target as a name in the archive: relative to xl/, or absolute from the root.
std::string PartName(const std::string& target) {
  if (target.starts_with("/")) return target.substr(1);
  return "xl/" + target;
}

}  // namespace

bool IsXlsxWorkbook(const ZipReader& zip) {
  ContentTypes types;
  return Parse(zip, "[Content_Types].xml", types) && types.workbook;
}

// Goes from the workbook part to the relation of the chosen sheet, then to the strings and styles,
// and last to the cells. The last run of formats still waits in the import on return, so Finish
// has to follow.
void ReadXlsx(const ZipReader& zip, int index, WorkbookImport& import,
              std::vector<std::string>& sheetNames, int& indexRead) {
  Workbook workbook;
  Relations relations;
  if (!Parse(zip, "xl/workbook.xml", workbook) || workbook.names.empty() ||
      !Parse(zip, "xl/_rels/workbook.xml.rels", relations)) {
    import.Damaged();
    return;
  }
  // Given out before the sheet's part is looked up, so the caller has the names even if that
  // fails.
  sheetNames = workbook.names;
  // Any index out of range falls back to the first sheet, and indexRead tells the caller which one
  // was taken. The names are known not to be empty here, so 0 is valid.
  if (index < 0 || static_cast<std::size_t>(index) >= workbook.names.size()) index = 0;
  indexRead = index;
  import.SheetsNotLoaded(workbook.names.size() - 1);
  const auto target = relations.targets.find(workbook.ids[static_cast<std::size_t>(index)]);
  if (target == relations.targets.end()) {
    import.Damaged();
    return;
  }
  SharedStrings strings;
  Styles styles;
  // Both parts are optional; present and damaged, they damage the read.
  if ((zip.Has("xl/sharedStrings.xml") && !Parse(zip, "xl/sharedStrings.xml", strings)) ||
      (zip.Has("xl/styles.xml") && !Parse(zip, "xl/styles.xml", styles))) {
    import.Damaged();
  }
  // If the strings or styles were damaged, the import refuses the first cell handed to it and the
  // parse stops there, so no cell is filled from an incomplete table.
  SheetCells cells(import, strings, styles);
  if (!Parse(zip, PartName(target->second), cells) && import.damage() == LoadDamage::None) {
    import.Damaged();
  }
}

}  // namespace quorex
