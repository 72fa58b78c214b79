/*
 * Walks a zipped workbook held in memory, led by its own content types part: that part is parsed
 * first, and each part name it yields is then read to the end. XML parts stream piece by piece
 * from the zip reader into an XML reader, whose handler collects names, counts cells or discards
 * everything. The first failure ends the check.
 */
#include "io/workbook_check.h"

#include <new>
#include <string>
#include <vector>

#include "io/xml_reader.h"
#include "io/zip_archive.h"

namespace quorex {
namespace {

// Collects the part names of the content types' Override entries, without their leading '/'.
class ContentTypes : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "Override") return;
    std::string_view part = attributes.Get("PartName");
    // Part names are written from the root ("/xl/workbook.xml") but looked up in the zip without
    // the slash, which is also the form sheetPart has.
    if (!part.empty() && part.front() == '/') part.remove_prefix(1);
    if (!part.empty()) parts.emplace_back(part);
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  std::vector<std::string> parts;
};

// Counts the cell elements of a worksheet.
class CellCounter : public XmlHandler {
 public:
  void Start(std::string_view name, const XmlAttributes&) override {
    if (name == "c") ++cells;
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
  std::size_t cells = 0;
};

class Ignore : public XmlHandler {
 public:
  void Start(std::string_view, const XmlAttributes&) override {}
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

bool IsXml(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

// Reads a part whole, through the handler when it is XML (which must then be well-formed).
bool ReadWhole(const ZipReader& zip, std::string_view name, XmlHandler& handler) {
  if (!IsXml(name)) return zip.Read(name, [](std::string_view) { return true; });
  XmlReader reader(handler);
  // The closing empty Feed marks the end of the input; without it a part that stops in the middle
  // of an element would pass, as each piece alone was acceptable.
  return zip.Read(name, [&](std::string_view piece) { return reader.Feed(piece, false); }) &&
         reader.Feed({}, true);
}

}  // namespace

bool XlsxIsWhole(std::string_view bytes, std::string_view sheetPart, std::size_t cells) {
  const ZipReader zip(bytes);
  if (!zip.ok()) return false;
  ContentTypes types;
  Ignore ignore;
  if (!ReadWhole(zip, "[Content_Types].xml", types) || !ReadWhole(zip, "_rels/.rels", ignore)) {
    return false;
  }
  bool sheetSeen = false;
  for (const std::string& part : types.parts) {
    if (part == sheetPart) {
      CellCounter counter;
      // More cells than asked for are accepted, fewer are not: with 120 expected, a sheet that
      // lost ten rows of three has 90 and fails.
      if (!ReadWhole(zip, part, counter) || counter.cells < cells) return false;
      sheetSeen = true;
    } else if (!ReadWhole(zip, part, ignore)) {
      return false;
    }
  }
  // Still false when every named part read well but none of them was the sheet, as with an empty
  // list.
  return sheetSeen;
}

}  // namespace quorex
