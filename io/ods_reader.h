// Reading an ods spreadsheet (OpenDocument): the container's mimetype tells it; its content
// part holds every table in order, and one table is streamed cell by cell into a
// WorkbookImport, the others counted. Repeated rows and cells (which such files use for
// long runs of empty ones) cost nothing when empty.
#pragma once

#include <string>
#include <vector>

#include "io/workbook_import.h"
#include "io/zip_archive.h"

namespace quorex {

// True when the archive is an ods spreadsheet (its mimetype entry says so).
bool IsOdsSpreadsheet(const ZipReader& zip);

// Reads the table number `index` (from 0; past the last: the first) into the import and gives
// the names of all tables. A damaged or malformed part notes damage on the import.
void ReadOds(const ZipReader& zip, int index, WorkbookImport& import,
             std::vector<std::string>& sheetNames, int& indexRead);

}  // namespace quorex
