// The recognition looks at the bytes only: the native magic first (so that a native file is
// always read by the sheet's own reader), then the zip container's signature, then the rule
// that text holds no NUL byte. Everything a reader cannot take gives NotSheet, the message
// the native reader gives for a file that is no sheet file.
#include "io/sheet_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <span>

#include "base/memory.h"
#include "cells/object_stream.h"
#include "cells/sheet_file.h"
#include "io/csv_import.h"
#include "io/delimited_dialect.h"
#include "io/native_file.h"
#include "io/ods_reader.h"
#include "io/ods_writer.h"
#include "io/sheet_csv.h"
#include "io/sheet_rows.h"
#include "io/workbook_import.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_writer.h"
#include "io/zip_archive.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// Bytes looked at to tell text from other bytes.
constexpr std::size_t TextCheckBytes = 64 * 1024;
constexpr std::string_view ZipSignature = "PK\x03\x04";

enum class Content : uint8_t { Native, Zip, Text, Other };

Content Recognise(std::string_view head) {
  if (head.starts_with(SheetMagic)) return Content::Native;
  if (head.starts_with(ZipSignature)) return Content::Zip;
  if (head.substr(0, TextCheckBytes).find('\0') != std::string_view::npos) return Content::Other;
  return Content::Text;
}

void NoMessage(std::string_view) {}

// An empty, unnamed sheet for a file no reader takes.
FileLoad NotASheet(Spreadsheet& sheet) {
  FileLoad load;
  load.result.status = sheet.Init() ? LoadStatus::NotSheet : LoadStatus::NoMemory;
  return load;
}

// What ReadWholeFile did.
enum class WholeRead : uint8_t { Read, Native, Failed, NoMemory };

// A file's bytes in memory from the allocation path.
struct FileBytes {
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { Release(data); }
  std::string_view view() const { return {data, size}; }

  char* data = nullptr;
  std::size_t size = 0;
};

// Reads the file whole into bytes, unless its first bytes show the native magic (the native
// reader then reads it itself). Failed, with the system's error number, when it cannot be
// opened or read or is not a regular file (which is never waited for); NoMemory when its
// bytes could not be had ("Out of memory" was shown by the allocation path).
WholeRead ReadWholeFile(std::string_view name, FileBytes& bytes, int& error) {
  const std::string path(name);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return WholeRead::Failed;
  }
  struct stat info {};
  WholeRead outcome = WholeRead::Read;
  char head[SheetMagic.size()];
  std::size_t got = 0;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    outcome = WholeRead::Failed;
  }
  // The first bytes tell a native file, which is not read here.
  while (outcome == WholeRead::Read && got < sizeof head) {
    const ssize_t n = read(fd, head + got, sizeof head - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      outcome = WholeRead::Failed;
    }
  }
  if (outcome == WholeRead::Read && std::string_view(head, got) == SheetMagic) {
    outcome = WholeRead::Native;
  }
  if (outcome == WholeRead::Read) {
    // The size known now; a file that grows meanwhile is read to that size.
    const std::size_t size = std::max(got, static_cast<std::size_t>(info.st_size));
    bytes.data = static_cast<char*>(Allocate(size == 0 ? 1 : size));
    if (bytes.data == nullptr) {
      outcome = WholeRead::NoMemory;
    } else {
      std::copy(head, head + got, bytes.data);
      bytes.size = got;
      while (bytes.size < size) {
        const ssize_t n = read(fd, bytes.data + bytes.size, size - bytes.size);
        if (n > 0) {
          bytes.size += static_cast<std::size_t>(n);
        } else if (n == 0) {
          break;
        } else if (errno != EINTR) {
          error = errno;
          outcome = WholeRead::Failed;
          break;
        }
      }
    }
  }
  close(fd);
  return outcome;
}

// The damage an import's fault means: what was read before it stays.
LoadDamage DamageOfImport(const ImportResult& imported) {
  switch (imported.status) {
    case ImportStatus::Imported:
      return LoadDamage::None;
    case ImportStatus::TextTooLong:
      return LoadDamage::TextTooLong;
    case ImportStatus::NoMemory:
      return LoadDamage::OutOfMemory;
    case ImportStatus::BadCsv:
    case ImportStatus::TooManyRows:
    case ImportStatus::TooManyColumns:
      return LoadDamage::BadEntries;
  }
  return LoadDamage::BadEntries;
}

void FinishRead(Spreadsheet& sheet, FileLoad& load, std::string_view name);

FileLoad ReadText(Spreadsheet& sheet, std::string_view bytes, std::string_view name,
                  const ReadOptions& options) {
  FileLoad load;
  if (!sheet.Init()) {
    load.result.status = LoadStatus::NoMemory;
    return load;
  }
  const DelimitedDialect dialect = SniffDialect(bytes);
  load.format = dialect.delimiter == '\t' ? FileFormat::Tsv : FileFormat::Csv;
  const ImportResult imported = ImportDelimited(bytes, dialect, sheet, options.progress);
  load.result.damage = DamageOfImport(imported);
  if (imported.unmapped > 0) {
    load.lost = std::to_string(imported.unmapped) +
                (imported.unmapped == 1 ? " character" : " characters") +
                " without a code page 437 form shown as ?";
  }
  FinishRead(sheet, load, name);
  return load;
}

// Ends a read: the formulas, read one by one, saw only the cells before them, so the sheet is
// recalculated with every cell there; the spans are built; a damaged read leaves the sheet
// unnamed and changed, so that a save never replaces the fuller original.
void FinishRead(Spreadsheet& sheet, FileLoad& load, std::string_view name) {
  sheet.RebuildOverflow(false);
  sheet.Recalc(false, NoMessage);
  sheet.fileName = std::string(name);
  sheet.changed = false;
  if (load.result.damaged()) {
    sheet.fileName.clear();
    sheet.changed = true;
  }
}

FileLoad ReadWorkbook(Spreadsheet& sheet, std::string_view bytes, std::string_view name,
                      const ReadOptions& options) {
  const ZipReader zip(bytes);
  const bool ods = zip.ok() && IsOdsSpreadsheet(zip);
  const bool xlsx = zip.ok() && !ods && IsXlsxWorkbook(zip);
  if (!ods && !xlsx) return NotASheet(sheet);
  FileLoad load;
  if (!sheet.Init()) {
    load.result.status = LoadStatus::NoMemory;
    return load;
  }
  load.format = ods ? FileFormat::Ods : FileFormat::Xlsx;
  WorkbookImport import(sheet, ods ? WorkbookSyntax::Ods : WorkbookSyntax::Xlsx);
  if (ods) {
    ReadOds(zip, options.sheetIndex, import, load.sheetNames, load.sheetIndex);
  } else {
    ReadXlsx(zip, options.sheetIndex, import, load.sheetNames, load.sheetIndex);
  }
  import.Finish();
  load.result.damage = import.damage();
  load.lost = import.Lost();
  FinishRead(sheet, load, name);
  return load;
}

}  // namespace

FileLoad ReadSheetBytes(Spreadsheet& sheet, std::string_view bytes, std::string_view name,
                        const ReadOptions& options) {
  try {
    switch (Recognise(bytes)) {
      case Content::Native: {
        ObjectStream stream(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        FileLoad load;
        load.result = ReadNativeStream(sheet, stream, name);
        return load;
      }
      case Content::Text:
        return ReadText(sheet, bytes, name, options);
      case Content::Zip:
        return ReadWorkbook(sheet, bytes, name, options);
      case Content::Other:
        return NotASheet(sheet);
    }
  } catch (const std::bad_alloc&) {
    // A library container's lack of memory: the half-read sheet is given up.
    sheet.Done();
  }
  FileLoad load;
  load.result.status = LoadStatus::NoMemory;
  load.unreportedNoMemory = true;
  return load;
}

FileLoad ReadSheetFile(Spreadsheet& sheet, std::string_view name, const ReadOptions& options) {
  // A library container's lack of memory (the path's string, the native reader's stream):
  // the half-read sheet is given up, as for the bytes of the other formats.
  try {
    FileBytes bytes;
    int error = 0;
    switch (ReadWholeFile(name, bytes, error)) {
      case WholeRead::Read:
        return ReadSheetBytes(sheet, bytes.view(), name, options);
      case WholeRead::NoMemory: {
        FileLoad load;
        load.result.status = LoadStatus::NoMemory;
        return load;
      }
      case WholeRead::Native:
      case WholeRead::Failed:
        break;
    }
    // The native reader opens the file itself, so that its file is read as it always was,
    // and tells a file that cannot be opened.
    FileLoad load;
    load.result = ReadNativeFile(sheet, name);
    return load;
  } catch (const std::bad_alloc&) {
    sheet.Done();
  }
  FileLoad load;
  load.result.status = LoadStatus::NoMemory;
  load.unreportedNoMemory = true;
  return load;
}

FileFormat FormatForName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return FileFormat::Native;
  std::string extension(base.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (extension == "csv") return FileFormat::Csv;
  if (extension == "tsv") return FileFormat::Tsv;
  if (extension == "xlsx") return FileFormat::Xlsx;
  if (extension == "ods") return FileFormat::Ods;
  return FileFormat::Native;
}

bool FormatKeepsWholeSheet(FileFormat format) {
  return format != FileFormat::Csv && format != FileFormat::Tsv;
}

std::string_view FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::Native:
      return "sheet";
    case FileFormat::Csv:
      return "CSV";
    case FileFormat::Tsv:
      return "TSV";
    case FileFormat::Xlsx:
      return "xlsx";
    case FileFormat::Ods:
      return "ods";
  }
  return "sheet";
}

SaveResult WriteSheetTo(Spreadsheet& sheet, ByteSink& sink, FileFormat format,
                        std::string* lost) {
  if (lost != nullptr) lost->clear();
  WriteLoss loss;
  try {
    switch (format) {
      case FileFormat::Native:
        return WriteNativeTo(sheet, sink);
      case FileFormat::Csv:
      case FileFormat::Tsv:
        if (!WriteSheetCsv(sheet, sink, CsvContents::Values, {},
                           format == FileFormat::Tsv ? '\t' : ',')) {
          return {SaveStatus::DiskFull};
        }
        return {};
      case FileFormat::Xlsx:
      case FileFormat::Ods: {
        const bool written = format == FileFormat::Xlsx ? WriteXlsx(sheet, sink, loss)
                                                        : WriteOds(sheet, sink, loss);
        if (lost != nullptr) *lost = loss.Text();
        return written ? SaveResult{} : SaveResult{SaveStatus::DiskFull};
      }
    }
  } catch (const std::bad_alloc&) {
    // NoMemory tells the caller that the user has been told: the report is made here.
    ReportAllocFailure(1);
    return {SaveStatus::NoMemory};
  }
  return {SaveStatus::CannotOpen};
}

SaveResult WriteSheetFile(Spreadsheet& sheet, std::string_view name, FileFormat format,
                          WriteMode mode, std::string* lost) {
  if (lost != nullptr) lost->clear();
  if (format == FileFormat::Native) return WriteNativeFile(sheet, name, mode);
  return WriteThroughSafeFile(
      name, mode, [&](ByteSink& sink) { return WriteSheetTo(sheet, sink, format, lost); });
}

}  // namespace quorex
