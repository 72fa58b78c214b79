#include "io/xlsx_writer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

#include "cells/cell.h"
#include "cells/cell_format.h"
#include "io/formula_translation.h"
#include "sheet/spreadsheet.h"

namespace quorex {
namespace {

// The last column an xlsx sheet has (its 1048576 rows hold all of this program's).
constexpr uint32_t XlsxColumns = 16384;

// The library is loaded when an xlsx is first written, not with the program: it brings a
// large cryptography library along, whose address space would be missing from every session
// that runs under a memory limit and never writes an xlsx.
struct Library {
  decltype(&workbook_new_opt) newWorkbook = nullptr;
  decltype(&workbook_add_worksheet) addWorksheet = nullptr;
  decltype(&workbook_add_format) addFormat = nullptr;
  decltype(&workbook_close) close = nullptr;
  decltype(&format_set_num_format) setNumFormat = nullptr;
  decltype(&format_set_align) setAlign = nullptr;
  decltype(&worksheet_set_column) setColumn = nullptr;
  decltype(&worksheet_write_number) writeNumber = nullptr;
  decltype(&worksheet_write_string) writeString = nullptr;
  decltype(&worksheet_write_formula_num) writeFormula = nullptr;
  bool ok = false;
};

const Library& TheLibrary() {
  static const Library library = [] {
    Library l;
    void* handle = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) handle = dlopen("libxlsxwriter.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return l;
    const auto get = [&](auto& pointer, const char* name) {
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
      return pointer != nullptr;
    };
    l.ok = get(l.newWorkbook, "workbook_new_opt") &&
           get(l.addWorksheet, "workbook_add_worksheet") &&
           get(l.addFormat, "workbook_add_format") && get(l.close, "workbook_close") &&
           get(l.setNumFormat, "format_set_num_format") && get(l.setAlign, "format_set_align") &&
           get(l.setColumn, "worksheet_set_column") &&
           get(l.writeNumber, "worksheet_write_number") &&
           get(l.writeString, "worksheet_write_string") &&
           get(l.writeFormula, "worksheet_write_formula_num");
    return l;
  }();
  return library;
}

// A private directory for the library's files, removed with everything in it.
class PrivateDirectory {
 public:
  PrivateDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/quorex-xlsx-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The number format code of a format: "#,##0.00", "$0", ...
std::string CodeOf(CellFormat format) {
  std::string code = format.dollar() ? "$" : "";
  code += format.commas() ? "#,##0" : "0";
  if (format.decimals() > 0) code += "." + std::string(static_cast<std::size_t>(format.decimals()), '0');
  return code;
}

class Formats {
 public:
  Formats(const Library& x, lxw_workbook* book) : x_(x), book_(book) {}
  lxw_format* For(CellFormat format) {
    lxw_format*& made = made_[format.byte];
    if (made == nullptr) {
      made = x_.addFormat(book_);
      if (made == nullptr) return nullptr;
      x_.setNumFormat(made, CodeOf(format).c_str());
      x_.setAlign(made, format.justify() == JustifyCentre ? LXW_ALIGN_CENTER
                             : format.justify() == JustifyLeft ? LXW_ALIGN_LEFT
                                                               : LXW_ALIGN_RIGHT);
    }
    return made;
  }
  lxw_format* Fill() {
    if (fill_ == nullptr) {
      fill_ = x_.addFormat(book_);
      if (fill_ != nullptr) x_.setAlign(fill_, LXW_ALIGN_FILL);
    }
    return fill_;
  }

 private:
  const Library& x_;
  lxw_workbook* book_;
  std::array<lxw_format*, 256> made_{};
  lxw_format* fill_ = nullptr;
};

bool WriteCells(const Library& x, const Spreadsheet& sheet, lxw_workbook* book, lxw_worksheet* ws,
                WriteLoss& loss) {
  Formats formats(x, book);
  // Widths first: the constant-memory mode writes the columns before the rows.
  const uint32_t lastColumn = std::min<uint32_t>(sheet.lastUsed.col, XlsxColumns);
  for (uint32_t col = 1; col <= lastColumn; ++col) {
    const uint8_t width = sheet.ColumnWidth(static_cast<uint16_t>(col));
    if (width == sheet.defaultWidth) continue;
    if (x.setColumn(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                             width, nullptr) != LXW_NO_ERROR) {
      return false;
    }
  }
  for (const Cell* cell : CellsInRowOrder(sheet)) {
    if (cell->pos.col > XlsxColumns) {
      ++loss.cellsBeyondEdge;
      continue;
    }
    const lxw_row_t row = cell->pos.row - 1;
    const auto col = static_cast<lxw_col_t>(cell->pos.col - 1);
    const std::optional<CellFormat> shown = sheet.formats().FormatAt(cell->pos);
    lxw_format* format = shown ? formats.For(*shown) : nullptr;
    lxw_error error = LXW_NO_ERROR;
    switch (cell->Kind()) {
      case CellKind::Empty:
        break;
      case CellKind::Value:
        error = cell->HasError() ? x.writeFormula(ws, row, col, "NA()", format, 0)
                                 : x.writeNumber(ws, row, col,
                                                          static_cast<double>(cell->Value()), format);
        break;
      case CellKind::Text:
        error = x.writeString(ws, row, col, Utf8TextOf(*cell).c_str(), format);
        break;
      case CellKind::Repeat:
        error = x.writeString(ws, row, col, Utf8TextOf(*cell).c_str(), formats.Fill());
        break;
      case CellKind::Formula: {
        const double value = cell->HasError() ? 0 : static_cast<double>(cell->Value());
        const std::optional<std::string> formula =
            FormulaToWorkbook(Utf8TextOf(*cell), WorkbookSyntax::Xlsx);
        if (formula) {
          error = x.writeFormula(ws, row, col, formula->c_str(), format, value);
        } else {
          ++loss.formulasAsValues;
          error = cell->HasError() ? x.writeFormula(ws, row, col, "NA()", format, 0)
                                   : x.writeNumber(ws, row, col, value, format);
        }
        break;
      }
    }
    if (error != LXW_NO_ERROR) return false;
  }
  return true;
}

bool CopyFile(const std::string& path, ByteSink& sink) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!sink.Write(buffer, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

}  // namespace

bool WriteXlsx(const Spreadsheet& sheet, ByteSink& sink, WriteLoss& loss) {
  const Library& x = TheLibrary();
  if (!x.ok) return false;
  const PrivateDirectory dir;
  if (dir.path().empty()) return false;
  const std::string file = dir.path() + "/sheet.xlsx";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  std::string tmpdir = dir.path();
  options.tmpdir = tmpdir.data();
  lxw_workbook* book = x.newWorkbook(file.c_str(), &options);
  if (book == nullptr) return false;
  lxw_worksheet* ws = x.addWorksheet(book, "Sheet1");
  const bool written = ws != nullptr && WriteCells(x, sheet, book, ws, loss);
  // Closing writes the file and frees the workbook, whatever came before.
  const lxw_error closed = x.close(book);
  if (!written || closed != LXW_NO_ERROR) return false;
  return CopyFile(file, sink);
}

}  // namespace quorex
