/*
 * Builds the XML parts of an ods archive from a sheet and sends the finished zip to a byte sink.
 * Content fetches the cells once in row order and hands that list first to Styles, which defines
 * the named styles, then cell by cell to AppendCell, which refers to them. Definitions and
 * references must build the same names from a column's width or a cell's format byte. Formulas
 * that can't be translated are counted in the caller's WriteLoss along the way.
 */
#include "io/ods_writer.h"

#include <cstdio>
#include <map>
#include <string>

#include "cells/cell.h"
#include "cells/cell_format.h"
#include "io/formula_translation.h"
#include "io/number_text.h"
#include "io/zip_archive.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// The manifest's root entry repeats this string, so the two must change together.
constexpr std::string_view Mimetype = "application/vnd.oasis.opendocument.spreadsheet";

constexpr std::string_view Manifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Leaves the root element open; Content closes it at its end. The prefixes used further down are
// bound here, including "of" for formula text such as "of:=NA()".
constexpr std::string_view ContentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">";

// Double quotes are escaped too, so the result fits both element text and a quoted attribute such
// as table:formula.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
      // negative, count as below 0x20 and turn into spaces.
      default:
        // XML 1.0 has no other control characters than tab and the line ends.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
}

// A column width of characters as inches, about 0.1 inch a character.
std::string Inches(uint8_t width) {
  // A width of 9 gives "0.9000in"; the largest, 255, gives "25.5000in", well within the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.4fin", width * 0.1);
  return text;
}

// The automatic styles: one per width in use ("coW") and per format in use ("ceF", with its
// number style "NF"), and the filled cell of a repeat cell.
std::string Styles(const Spreadsheet& sheet, const std::vector<const Cell*>& cells) {
  std::string out = "<office:automatic-styles>";
  // The map serves as a sorted set: a width shared by many columns gets one style. The default
  // width gets one even when no column has it.
  std::map<uint8_t, bool> widths;
  widths[sheet.defaultWidth] = true;
  for (uint32_t col = 1; col <= sheet.lastUsed.col; ++col) {
    widths[sheet.ColumnWidth(static_cast<uint16_t>(col))] = true;
  }
  for (const auto& [width, used] : widths) {
    out += "<style:style style:name=\"co" + std::to_string(width) +
           "\" style:family=\"table-column\"><style:table-column-properties "
           "style:column-width=\"" +
           Inches(width) + "\"/></style:style>";
  }
  std::map<uint8_t, bool> formats;
  // The same lookup as in AppendCell, so that a "ce" name written on a cell has its definition
  // here.
  for (const Cell* cell : cells) {
    if (const auto format = sheet.formats().FormatAt(cell->pos)) formats[format->byte] = true;
  }
  for (const auto& [byte, used] : formats) {
    const CellFormat format(byte);
    const std::string n = std::to_string(byte);
    const std::string number = "<number:number number:decimal-places=\"" +
                               std::to_string(format.decimals()) +
                               "\" number:min-decimal-places=\"" + std::to_string(format.decimals()) +
                               "\" number:min-integer-digits=\"1\"" +
                               (format.commas() ? " number:grouping=\"true\"" : "") + "/>";
    if (format.dollar()) {
      out += "<number:currency-style style:name=\"N" + n +
             "\"><number:currency-symbol>$</number:currency-symbol>" + number +
             "</number:currency-style>";
    } else {
      out += "<number:number-style style:name=\"N" + n + "\">" + number + "</number:number-style>";
    }
    const char* align = format.justify() == JustifyCentre ? "center"
                        : format.justify() == JustifyLeft ? "start"
                                                          : "end";
    out += "<style:style style:name=\"ce" + n +
           "\" style:family=\"table-cell\" style:data-style-name=\"N" + n +
           "\"><style:paragraph-properties fo:text-align=\"" + align + "\"/></style:style>";
  }
  out += "<style:style style:name=\"fill\" style:family=\"table-cell\">"
         "<style:table-cell-properties style:repeat-content=\"true\"/></style:style>";
  out += "</office:automatic-styles>";
  return out;
}

// Adds attributes to a start tag that is still open; the caller must close it.
void AppendNumber(std::string& out, Real value) {
  out += " office:value-type=\"float\" office:value=\"";
  AppendShortestNumberText(out, value);
  out += '"';
}

void AppendCell(std::string& out, const Spreadsheet& sheet, const Cell& cell, WriteLoss& loss) {
  out += "<table:table-cell";
  // Comes before the switch so that an empty cell keeps its format too.
  if (const auto format = sheet.formats().FormatAt(cell.pos)) {
    out += " table:style-name=\"ce" + std::to_string(format->byte) + "\"";
  }
  switch (cell.Kind()) {
    case CellKind::Empty:
      out += "/>";
      return;
    case CellKind::Value:
      // An error has no number to write, so the cell carries a formula that yields an error again
      // when calculated.
      if (cell.HasError()) {
        out += " table:formula=\"of:=NA()\"/>";
      } else {
        AppendNumber(out, cell.Value());
        out += "/>";
      }
      return;
    case CellKind::Text:
    case CellKind::Repeat: {
      if (cell.Kind() == CellKind::Repeat) out += " table:style-name=\"fill\"";
      out += " office:value-type=\"string\"><text:p>";
      AppendEscaped(out, Utf8TextOf(cell));
      out += "</text:p></table:table-cell>";
      return;
    }
    case CellKind::Formula: {
      const std::optional<std::string> formula =
          FormulaToWorkbook(Utf8TextOf(cell), WorkbookSyntax::Ods);
      if (!formula) ++loss.formulasAsValues;
      // A translated formula goes out with its value, or without one if the cell holds an error.
      // An untranslated one leaves just its value, or NA() for an error; both count as a loss.
      if (formula || cell.HasError()) {
        out += " table:formula=\"";
        AppendEscaped(out, formula ? *formula : std::string("of:=NA()"));
        out += '"';
      }
      if (!cell.HasError()) AppendNumber(out, cell.Value());
      out += "/>";
      return;
    }
  }
}

std::string Content(const Spreadsheet& sheet, WriteLoss& loss) {
  const std::vector<const Cell*> cells = CellsInRowOrder(sheet);
  std::string out(ContentStart);
  out += Styles(sheet, cells);
  out += "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">";
  // The columns in runs of one width, up to the last used one.
  uint32_t col = 1;
  // Widths 9, 9 and 12 in columns 1 to 3 give "co9" repeated 2 times, then a single "co12".
  while (col <= sheet.lastUsed.col) {
    const uint8_t width = sheet.ColumnWidth(static_cast<uint16_t>(col));
    uint32_t run = 1;
    while (col + run <= sheet.lastUsed.col &&
           sheet.ColumnWidth(static_cast<uint16_t>(col + run)) == width) {
      ++run;
    }
    out += "<table:table-column table:style-name=\"co" + std::to_string(width) + "\"";
    if (run > 1) out += " table:number-columns-repeated=\"" + std::to_string(run) + "\"";
    out += "/>";
    col += run;
  }
  uint32_t row = 1;  // the next row to write
  std::size_t k = 0;
  // Relies on the row order of the cells, since rows are written by position and can't be
  // revisited. The inner loop takes at least the cell that gave r, so k moves on with each row.
  while (k < cells.size()) {
    const uint32_t r = cells[k]->pos.row;
    // With cells in rows 1 and 5, row is 2 after the first one, and 5 - 2 = 3 empty rows fill the
    // gap.
    if (r > row) {
      out += "<table:table-row table:number-rows-repeated=\"" + std::to_string(r - row) +
             "\"><table:table-cell/></table:table-row>";
    }
    out += "<table:table-row>";
    uint32_t next = 1;  // the next column to write
    for (; k < cells.size() && cells[k]->pos.row == r; ++k) {
      const uint32_t c = cells[k]->pos.col;
      // After a cell in column 1, next is 2: a cell in column 5 needs 3 empty ones before it,
      // column 3 needs one, column 2 none.
      if (c > next + 1) {
        out += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(c - next) +
               "\"/>";
      } else if (c == next + 1) {
        out += "<table:table-cell/>";
      }
      AppendCell(out, sheet, *cells[k], loss);
      next = c + 1;
    }
    out += "</table:table-row>";
    row = r + 1;
  }
  // A sheet without cells still gets a table with one row and one cell.
  if (cells.empty()) out += "<table:table-row><table:table-cell/></table:table-row>";
  out += "</table:table></office:spreadsheet></office:body></office:document-content>";
  return out;
}

}  // namespace

bool WriteOds(const Spreadsheet& sheet, ByteSink& sink, WriteLoss& loss) {
  ZipWriter zip;
  std::string bytes;
  // The chain stops at the first failure, so Content isn't built, and no loss counted, unless the
  // two entries before it were added. The sink is first touched once the archive is complete, so a
  // failure here writes nothing to it.
  if (!zip.ok() || !zip.Add("mimetype", std::string(Mimetype), true) ||
      !zip.Add("META-INF/manifest.xml", std::string(Manifest)) ||
      !zip.Add("content.xml", Content(sheet, loss)) || !zip.Finish(bytes)) {
    return false;
  }
  return sink.Write(bytes.data(), bytes.size());
}

}  // namespace quorex
