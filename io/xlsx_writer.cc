#include "io/xlsx_writer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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
#include "io/workbook_check.h"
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

// The file the library writes the workbook to. Where the system allows, an unnamed file in
// $TMPDIR (or /tmp) that the library opens by its /proc/self/fd name, so that nothing is left
// behind whatever becomes of the program; otherwise a file in a private directory, removed
// with it.
class WorkbookFile {
 public:
  WorkbookFile() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      name_ = "/proc/self/fd/" + std::to_string(fd_);
      if (access(name_.c_str(), W_OK) == 0) return;
      close(fd_);
      fd_ = -1;
    }
    std::string pattern = dir + "/quorex-xlsx-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory_ = pattern;
    name_ = directory_ + "/sheet.xlsx";
  }
  ~WorkbookFile() {
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  // The name to give the library; "" when no file could be made.
  const std::string& name() const { return name_; }
  // The library's temporary directory: the private one, or null for its own choice ($TMPDIR,
  // else /tmp; it removes each of its files as soon as it has made it).
  char* tmpdir() { return directory_.empty() ? nullptr : directory_.data(); }
  // Opens what the library wrote for reading; -1 when it cannot be.
  int OpenWritten() const { return open(name_.c_str(), O_RDONLY | O_CLOEXEC); }

 private:
  int fd_ = -1;
  std::string directory_;
  std::string name_;
};

// While it lives, the standard error goes nowhere: the library prints its complaints there,
// which would write over the full-screen display; its failures come back as results anyway.
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// The number format code of a format: "#,##0.00", "$0", ...
std::string CodeOf(CellFormat format) {
  if (format.isDate()) {
    // In the order of DateStyle.
    constexpr const char* Dates[] = {"yyyy-mm-dd", "dd/mm/yyyy", "mm/dd/yyyy", "dd.mm.yyyy",
                                     "hh:mm:ss",   "yyyy-mm-dd hh:mm", "hh:mm"};
    return Dates[format.decimals()];
  }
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

// Writes the widths and the cells; `cells` counts those the library must show as a cell element
// (numbers, formulas, texts that are not empty).
bool WriteCells(const Library& x, const Spreadsheet& sheet, lxw_workbook* book, lxw_worksheet* ws,
                WriteLoss& loss, std::size_t& cells) {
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
    bool asCell = cell->Kind() != CellKind::Empty;
    switch (cell->Kind()) {
      case CellKind::Empty:
        break;
      case CellKind::Value:
        error = cell->HasError() ? x.writeFormula(ws, row, col, "NA()", format, 0)
                                 : x.writeNumber(ws, row, col,
                                                          static_cast<double>(cell->Value()), format);
        break;
      case CellKind::Text:
      case CellKind::Repeat: {
        const std::string text = Utf8TextOf(*cell);
        // An empty text may come out as no cell at all.
        asCell = !text.empty();
        error = x.writeString(ws, row, col, text.c_str(),
                              cell->Kind() == CellKind::Text ? format : formats.Fill());
        break;
      }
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
    if (asCell) ++cells;
  }
  return true;
}

// Hands what the library wrote to the sink once it reads back whole (io/workbook_check.h).
bool CopyIfWhole(const WorkbookFile& file, std::size_t cells, ByteSink& sink) {
  const int fd = file.OpenWritten();
  if (fd < 0) return false;
  struct stat info {};
  void* mapped = MAP_FAILED;
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (mapped == MAP_FAILED) return false;
  const std::string_view bytes(static_cast<const char*>(mapped),
                               static_cast<std::size_t>(info.st_size));
  // Unmapped however the check ends (it may run out of memory).
  struct Unmap {
    void* at;
    std::size_t size;
    ~Unmap() { munmap(at, size); }
  } const unmap{mapped, bytes.size()};
  return XlsxIsWhole(bytes, "xl/worksheets/sheet1.xml", cells) &&
         sink.Write(bytes.data(), bytes.size());
}

}  // namespace

bool WriteXlsx(const Spreadsheet& sheet, ByteSink& sink, WriteLoss& loss) {
  const Library& x = TheLibrary();
  if (!x.ok) return false;
  WorkbookFile file;
  if (file.name().empty()) return false;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = file.tmpdir();
  std::size_t cells = 0;
  {
    const QuietStandardError quiet;
    lxw_workbook* book = x.newWorkbook(file.name().c_str(), &options);
    if (book == nullptr) return false;
    // Closed however the cells' writing ends: a text short of memory throws std::bad_alloc
    // through here, and the library's workbook is freed only by its close.
    struct Closer {
      const Library& x;
      lxw_workbook* book;
      ~Closer() {
        if (book != nullptr) x.close(book);
      }
    } closer{x, book};
    lxw_worksheet* ws = x.addWorksheet(book, "Sheet1");
    const bool written = ws != nullptr && WriteCells(x, sheet, book, ws, loss, cells);
    // Closing writes the file and frees the workbook, whatever came before.
    closer.book = nullptr;
    const lxw_error closed = x.close(book);
    if (!written || closed != LXW_NO_ERROR) return false;
  }
  return CopyIfWhole(file, cells, sink);
}

}  // namespace quorex
