// Fuzz target for the xlsx reader: with a first byte below 128 the rest is the whole file
// (the container, then every part as the reader finds it); otherwise it is the sheet part of
// a workbook whose other parts are sound, so that the cell handler meets every mutation.
#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] < 128) {
    LoadAndWriteBack(rest, FileFormat::Xlsx);
    return 0;
  }
  const std::string book = Workbook({
      {"[Content_Types].xml",
       "<Types><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
      {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/sharedStrings.xml", "<sst><si><t>one</t></si><si><r><t>tw</t></r><r><t>o</t></r></si></sst>"},
      {"xl/styles.xml",
       "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0.000\"/></numFmts>"
       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"><alignment horizontal=\"center\"/>"
       "</xf></cellXfs></styleSheet>"},
      {"xl/worksheets/sheet1.xml", rest},
  });
  LoadAndWriteBack(book, FileFormat::Xlsx);
  return 0;
}
