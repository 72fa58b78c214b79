// Reading an xlsx workbook (Office Open XML): the container's content type tells it, the
// workbook part lists the sheets and where they lie, the shared strings and the styles are
// read first, then one sheet's part is streamed cell by cell into a WorkbookImport.
#pragma once

#include <string>
#include <vector>

#include "io/workbook_import.h"
#include "io/zip_archive.h"

namespace quorex {

// True when the archive is an xlsx workbook (its content types name a spreadsheet).
bool IsXlsxWorkbook(const ZipReader& zip);

// Reads the workbook's sheet number `index` (from 0; one past the last reads the first) into
// the import, and gives the names of all its sheets. A part that is missing, malformed or
// damaged in the container notes damage on the import (what was read before stays).
void ReadXlsx(const ZipReader& zip, int index, WorkbookImport& import,
              std::vector<std::string>& sheetNames, int& indexRead);

}  // namespace quorex
