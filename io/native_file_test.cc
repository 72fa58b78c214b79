/*
 * Checks native sheet files from end to end: sheets go out through WriteNativeFile, come back
 * through ReadNativeFile, and are compared as screen texts, values or raw bytes. Other tests give
 * the reader hand-built defective files, or run the writer where it must fail, and look at the
 * returned status as well as what is left in the sheet or the directory. The load status tells
 * whether a sheet was had at all and the damage tells whether part of it was lost, so a damaged
 * file still counts as loaded. Tests that need other user rights or a size limit work in a forked
 * child and pass the verdict back as its exit code.
 */
#include "io/native_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "cells/object_stream.h"
#include "cells/real10.h"
#include "cells/sheet_file.h"
#include "sheet/sheet_io.h"
#include "sheet/test_sheet.h"
#include "sheet/test_sheet_files.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// The sheet fixture with a directory of its own for files.
class SheetIoTest : public SheetFilesOf<SheetFixture> {
 protected:
  // The texts of A1..H12 as the grid shows them.
  static std::vector<std::string> Screen(const Spreadsheet& s) {
    // Rows are the outer loop, so the cell at (col, row) lands at index (row - 1) * 8 + col - 1.
    // F6, at (6, 6), is 5 * 8 + 5 = 45.
    std::vector<std::string> texts;
    for (uint16_t row = 1; row <= 12; ++row) {
      for (uint16_t col = 1; col <= 8; ++col) {
        texts.push_back(s.CellText({col, row}));
      }
    }
    return texts;
  }
};

// A text or formula cell (type id 1001 or 1002) at (col, row).
Bytes TextCellBytes(uint16_t typeId, uint8_t col, uint8_t row, const std::string& text) {
  // Four 16-bit numbers, low byte first: type id, column, row and text length, then the text
  // without a terminator. Type id 1001 is 0x03E9 and gives the bytes E9 03. Column and row come in
  // as single bytes, so their high bytes are 0.
  Bytes b = {static_cast<char>(typeId & 0xFF), static_cast<char>(typeId >> 8),
             static_cast<char>(col),           0,
             static_cast<char>(row),           0,
             static_cast<char>(text.size()),   static_cast<char>(text.size() >> 8)};
  return b + text;
}

// The counts and single values point at the part that went wrong, while the screen comparison also
// catches differences in how the contents are shown.
TEST_F(SheetIoTest, ASavedSheetLoadsBackTheSame) {
  Fill();
  const std::string name = Path("budget");
  ASSERT_TRUE(WriteNativeFile(sheet, name).ok());
  EXPECT_TRUE(sheet.fileName.empty());  // WriteFile names nothing

  Spreadsheet loaded;
  const LoadResult result = ReadNativeFile(loaded, name);
  EXPECT_EQ(result.status, LoadStatus::Loaded);
  EXPECT_EQ(result.damage, LoadDamage::None);
  EXPECT_EQ(loaded.fileName, name);
  EXPECT_FALSE(loaded.changed);
  EXPECT_EQ(loaded.lastUsed, (CellPos{6, 10}));
  EXPECT_EQ(loaded.cells().Count(), sheet.cells().Count());
  EXPECT_EQ(loaded.widths().Count(), 1);
  EXPECT_EQ(loaded.formats().Count(), sheet.formats().Count());
  // Formula results are not stored: they are computed by the load.
  EXPECT_EQ(loaded.cells().CellAt({2, 1})->Value(), 6);
  EXPECT_EQ(loaded.cells().CellAt({4, 4})->Value(), 10);
  EXPECT_EQ(Screen(loaded), Screen(sheet));
  EXPECT_NE(Screen(loaded)[5 * 8 + 5], std::string(10, ' '));  // E6's number runs over F6
}

// A round trip alone would pass if writer and reader shared the same mistake. Comparing with bytes
// that WriteNativeFile did not make pins the format itself, once for saving and once for loading.
TEST_F(SheetIoTest, TheProgramsFileIsTheTableWritersBytes) {
  Fill();
  const std::string saved = Path("saved");
  ASSERT_TRUE(WriteNativeFile(sheet, saved).ok());
  EXPECT_EQ(Get(saved), TableBytes());

  // A file written by the table writers loads showing the same screen.
  const std::string written = Path("written");
  Put(written, TableBytes());
  Spreadsheet loaded;
  ASSERT_EQ(ReadNativeFile(loaded, written).status, LoadStatus::Loaded);
  EXPECT_EQ(Screen(loaded), Screen(sheet));
}

TEST_F(SheetIoTest, AnEmptySheetIsTheBareHeader) {
  const std::string name = Path("empty");
  ASSERT_TRUE(WriteNativeFile(sheet, name).ok());
  // File takes the last used column and row, the numbers of widths, formats and cells, and then
  // the bytes of those entries. An empty sheet still has the extent (1, 1), not (0, 0).
  EXPECT_EQ(Get(name), File(1, 1, 0, 0, 0, ""));
}

// A file that is not recognised must leave a usable sheet: initialised, without cells, and without
// the name of the file, unlike a damaged sheet, whose readable part is kept.
TEST_F(SheetIoTest, FilesThatAreNoSheetsGiveAnEmptyUnnamedSheet) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Bytes magic(SheetMagic);
  const Case cases[] = {
      {"a text file", "Just some words\nand a second line\n"},
      {"an empty file", ""},
      {"the magic cut short", magic.substr(0, 20)},
      {"another version", "Quorex V1.0 Spreadsheet\x1a" + Bytes(14, '\0')},
  };
  for (const Case& c : cases) {
    Put(Path("file"), c.bytes);
    // A new sheet for each case, so that nothing an earlier case left behind can make a later one
    // pass.
    Spreadsheet loaded;
    const LoadResult result = ReadNativeFile(loaded, Path("file"));
    EXPECT_EQ(result.status, LoadStatus::NotSheet) << c.what;
    EXPECT_TRUE(loaded.initialised()) << c.what;
    EXPECT_TRUE(loaded.fileName.empty()) << c.what;
    EXPECT_FALSE(loaded.changed) << c.what;
    EXPECT_EQ(loaded.cells().Count(), 0) << c.what;
  }
}

// The refusal must come from the kind of file and not from its contents: /dev/zero has no end, so
// a reader that simply read on would never finish. The status is CannotOpen, not NotSheet, as no
// byte has been judged.
TEST_F(SheetIoTest, NamesThatAreNoRegularFilesCannotBeOpened) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // The FIFO has no writer: reading it must not wait for one.
  for (const std::string& name :
       {Path("missing"), Path("folder"), Path("pipe"), std::string("/dev/zero")}) {
    Spreadsheet loaded;
    const LoadResult result = ReadNativeFile(loaded, name);
    EXPECT_EQ(result.status, LoadStatus::CannotOpen) << name;
    EXPECT_TRUE(loaded.initialised()) << name;
    EXPECT_TRUE(loaded.fileName.empty()) << name;
  }
}

TEST_F(SheetIoTest, AReadOnlyFileLoads) {
  Fill();
  ASSERT_TRUE(WriteNativeFile(sheet, Path("locked")).ok());
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0444), 0);
  // The other user must be able to reach the file before the child starts looking for it.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  // As root every file is writable: the check needs a user the bits apply to.
  const pid_t child = ::fork();
  // The child leaves through _exit on both paths, so it never runs the rest of the test program or
  // the parent's exit handlers. Exit code 100 means the change of user failed, 1 that the load
  // did.
  if (child == 0) {
    // The group goes first: once the user id is no longer root's, the process may not change its
    // group. A run that is not root skips both calls.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    Spreadsheet loaded;
    ::_exit(ReadNativeFile(loaded, Path("locked")).status == LoadStatus::Loaded ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The header claims the extent (1, 1), but the second cell lies at C5. The last used position must
// grow to (3, 5) from the cells themselves, and this does not count as damage.
TEST_F(SheetIoTest, AHeaderThatUnderstatesTheExtentHidesNoCell) {
  const Bytes cells = ValueCellBytes(1, 1) + TextCellBytes(1002, 3, 5, "A1*4");
  Put(Path("short"), File(1, 1, 0, 0, 2, cells));
  Spreadsheet loaded;
  const LoadResult result = ReadNativeFile(loaded, Path("short"));
  EXPECT_EQ(result.damage, LoadDamage::None);
  EXPECT_EQ(loaded.lastUsed, (CellPos{3, 5}));
  // A1 holds 1, so A1*4 gives 4.
  EXPECT_EQ(loaded.cells().CellAt({3, 5})->Value(), 4);  // recalculated
  EXPECT_EQ(loaded.fileName, Path("short"));
}

// Each file has one defect, and apart from the one cut inside its header each holds a good cell at
// A1, so the test can tell that the reader kept what it could.
TEST_F(SheetIoTest, EveryKindOfDamageIsToldAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    Bytes file;
    LoadDamage damage;
  };
  const Bytes one = ValueCellBytes(1, 1);
  const Bytes two = ValueCellBytes(2, 1);
  // Type id 1001 at (2, 1) with the length 0xFFFF. The case below adds 70000 characters, more than
  // that length asks for, so the length itself is refused and the file is not merely cut short.
  const Bytes longText = {'\xE9', '\x03', 2, 0, 1, 0, '\xFF', '\xFF'};  // 65535 characters
  // A width entry is a 16-bit column and one width byte: {2, 0, 75} asks for width 75 in column 2.
  // A format entry is two corners, each a 16-bit column and row, and a format byte: {3, 0, 1, 0,
  // 2, 0, 2, 0, 0x11} runs from column 3 back to column 2. The unknown kind D2 04 is type id 1234.
  const Case cases[] = {
      {"cells cut short", File(2, 1, 0, 0, 2, one + two.substr(0, 9)), LoadDamage::CutShort},
      {"more cells counted than there", File(2, 1, 0, 0, 3, one + two), LoadDamage::CutShort},
      {"a huge cell count", File(2, 1, 0, 0, 0x7FFFFFFF, one + two), LoadDamage::CutShort},
      {"the header cut short", File(2, 1, 0, 0, 1, "").substr(0, 30), LoadDamage::CutShort},
      {"an unknown kind", File(2, 1, 0, 0, 2, one + Bytes{'\xD2', '\x04', 1, 0}),
       LoadDamage::UnknownKind},
      {"a text too long", File(2, 1, 0, 0, 2, one + longText + Bytes(70000, 'x')),
       LoadDamage::TextTooLong},
      {"a cell at column 0", File(2, 1, 0, 0, 2, one + ValueCellBytes(0, 1)),
       LoadDamage::BadEntries},
      {"a cell at row 0", File(2, 1, 0, 0, 2, one + ValueCellBytes(1, 0)), LoadDamage::BadEntries},
      {"a second cell at A1", File(2, 1, 0, 0, 2, one + one), LoadDamage::BadEntries},
      {"a width of 2", File(2, 1, 1, 0, 1, Bytes{2, 0, 2} + one), LoadDamage::BadEntries},
      {"a width of 75", File(2, 1, 1, 0, 1, Bytes{2, 0, 75} + one), LoadDamage::BadEntries},
      {"a width for column 0", File(2, 1, 1, 0, 1, Bytes{0, 0, 12} + one), LoadDamage::BadEntries},
      {"a format corner at row 0", File(2, 1, 0, 1, 1, Bytes{1, 0, 0, 0, 2, 0, 2, 0, 0x11} + one),
       LoadDamage::BadEntries},
      {"a reversed format range", File(2, 1, 0, 1, 1, Bytes{3, 0, 1, 0, 2, 0, 2, 0, 0x11} + one),
       LoadDamage::BadEntries},
      {"bytes after the last cell", File(2, 1, 0, 0, 1, one + "x"), LoadDamage::TrailingBytes},
  };
  for (const Case& c : cases) {
    Put(Path("damaged"), c.file);
    Spreadsheet loaded;
    const LoadResult result = ReadNativeFile(loaded, Path("damaged"));
    EXPECT_EQ(result.status, LoadStatus::Loaded) << c.what;
    EXPECT_EQ(result.damage, c.damage) << c.what;
    EXPECT_TRUE(result.damaged()) << c.what;
    // What was read before the damage stays; the sheet is unnamed and changed.
    if (c.file.size() > SheetHeaderSize) {
      // The file cut inside its header is the one case too short to hold a cell, so it is left out
      // here.
      EXPECT_EQ(loaded.cells().CellAt({1, 1})->Value(), 1) << c.what;
    }
    EXPECT_TRUE(loaded.fileName.empty()) << c.what;
    EXPECT_TRUE(loaded.changed) << c.what;
    // The kinds of damage in this table share one message; lack of memory has its own.
    EXPECT_EQ(LoadDamageMessage(result.damage), "The file is damaged: only part of it was read");
  }
}

// Loads the same file twice: the first load counts the memory requests, the second has one fail
// halfway through, where some labels are stored and others are not.
TEST_F(SheetIoTest, LackOfMemoryWhileReadingIsTold) {
  Bytes cells;
  for (uint8_t row = 1; row <= 100; ++row) cells += TextCellBytes(1001, 1, row, "'label");
  Put(Path("labels"), File(1, 100, 0, 0, 100, cells));
  std::size_t requests = 0;
  {
    // No failure is asked for here, so this scope only counts. The braces end it before the
    // failing scope below begins.
    AllocFailureScope count;
    Spreadsheet whole;
    ASSERT_FALSE(ReadNativeFile(whole, Path("labels")).damaged());
    requests = count.requests();
  }
  Spreadsheet loaded;
  AllocFailureScope failing;
  failing.FailRequest(requests / 2);  // among the cells' texts
  // Running out among the cells still gives Loaded, with the loss told as damage; NoMemory is for
  // a sheet that could not be set up, as the next test shows.
  const LoadResult result = ReadNativeFile(loaded, Path("labels"));
  ASSERT_EQ(result.status, LoadStatus::Loaded);
  EXPECT_EQ(result.damage, LoadDamage::OutOfMemory);
  EXPECT_GT(loaded.cells().Count(), 0);
  EXPECT_LT(loaded.cells().Count(), 100);
  EXPECT_TRUE(loaded.fileName.empty());
  EXPECT_TRUE(loaded.changed);
  EXPECT_EQ(LoadDamageMessage(result.damage), "Not enough memory: only part of the file was read");
}

// With not even the tables to be had, the sheet stays uninitialised, unlike after a file that
// cannot be opened or is no sheet. A caller must check for this status before using the sheet.
TEST_F(SheetIoTest, NoMemoryForTheTablesLeavesNoContents) {
  Fill();
  ASSERT_TRUE(WriteNativeFile(sheet, Path("sheet")).ok());
  Spreadsheet loaded;
  // Begun only after the file is saved, so the write is not affected.
  AllocFailureScope failing;
  failing.FailAll();
  EXPECT_EQ(ReadNativeFile(loaded, Path("sheet")).status, LoadStatus::NoMemory);
  EXPECT_FALSE(loaded.initialised());
}

TEST_F(SheetIoTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  // About 170 KB of cells: more than one buffer of the stream.
  for (uint16_t row = 1; row <= 2000; ++row) {
    ASSERT_TRUE(Enter("A" + std::to_string(row), std::to_string(row)));
    ASSERT_TRUE(Enter("B" + std::to_string(row), "A" + std::to_string(row) + "*2+1"));
    ASSERT_TRUE(Enter("C" + std::to_string(row), "'some label text here"));
  }
  const std::string name = Path("sheet");
  const Bytes old = "the user's old file";
  // The size of the complete file. The limit size - 1 makes the write fail on the very last byte,
  // while 0 fails it on the first.
  const std::size_t size = TableBytes().size();
  for (const rlim_t limit :
       {rlim_t{0}, rlim_t{37}, rlim_t{65536}, rlim_t{100000}, static_cast<rlim_t>(size - 1)}) {
    // Written anew by the parent in each round, so a round does not depend on the one before and
    // the limit does not apply to it.
    Put(name, old);
    const pid_t child = ::fork();
    if (child == 0) {
      // The limit is set in the child because an ordinary process cannot raise a lowered hard
      // limit again, and the parent must go on writing files.
      const rlimit fileSize{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(100);
      ::_exit(static_cast<int>(WriteNativeFile(sheet, name).status));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A write past the limit also raises SIGXFSZ, which by default ends the process. The child
    // must exit by itself with DiskFull, so death by that signal fails the test here.
    ASSERT_TRUE(WIFEXITED(status)) << limit;
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SaveStatus::DiskFull)) << limit;
    EXPECT_EQ(Get(name), old) << limit;
    // The directory must hold nothing but the old file: a temporary left behind would show up as a
    // second name.
    EXPECT_EQ(Names(), std::vector<std::string>{"sheet"}) << limit;
  }
}

// A directory cannot be replaced by a file, and missing parent directories are not created. The
// list of names shows that neither attempt left anything behind.
TEST_F(SheetIoTest, WriteRefusesWhatItCannotReplace) {
  fs::create_directory(Path("folder"));
  EXPECT_EQ(WriteNativeFile(sheet, Path("folder")).status, SaveStatus::CannotOpen);
  EXPECT_EQ(WriteNativeFile(sheet, Path("no/such/place")).status, SaveStatus::CannotOpen);
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

// CreateNew turns an existing name into CannotOpen and leaves that file's bytes alone; with a free
// name it writes the same bytes as an ordinary save.
TEST_F(SheetIoTest, ARescueWriteNeverReplacesAFile) {
  Fill();
  Put(Path("taken"), "someone's file");
  EXPECT_EQ(WriteNativeFile(sheet, Path("taken"), WriteMode::CreateNew).status,
            SaveStatus::CannotOpen);
  EXPECT_EQ(Get(Path("taken")), "someone's file");
  ASSERT_TRUE(WriteNativeFile(sheet, Path("rescued"), WriteMode::CreateNew).ok());
  EXPECT_EQ(Get(Path("rescued")), TableBytes());
}

TEST_F(SheetIoTest, WriteFollowsALinkAndKeepsTheMode) {
  fs::create_directory(Path("real"));
  Put(Path("real/data"), "old");
  ASSERT_EQ(::chmod(Path("real/data").c_str(), 0640), 0);
  // The target is relative, so it is resolved from the directory that holds the link, not from the
  // working directory.
  ASSERT_EQ(::symlink("real/data", Path("link").c_str()), 0);
  ASSERT_TRUE(WriteNativeFile(sheet, Path("link")).ok());
  // Had the new file been put in place under the link's own name, the link would be gone and
  // real/data would still say "old".
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Get(Path("real/data")), TableBytes());
  struct stat info {};
  ASSERT_EQ(::stat(Path("real/data").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions with the setuid, setgid and
  // sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A sheet that keeps no spans (the tool's CSV output) loads and computes the same cells and
// results, with no span at all.
TEST_F(SheetIoTest, ASheetKeepingNoSpansComputesTheSameResults) {
  ASSERT_TRUE(Enter("A1", "'a long label running over"));
  ASSERT_TRUE(Enter("A2", "2"));
  ASSERT_TRUE(Enter("B2", "+A2*1E15"));
  ASSERT_TRUE(Enter("A3", "+B2+A2"));
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorex-spans-" + std::to_string(::getpid()) + ".qxs"))
                               .string();
  ASSERT_TRUE(WriteNativeFile(sheet, path).ok());
  Spreadsheet loaded;
  // Must be set before the load, because the load already computes the formulas and would record
  // spans.
  loaded.keepsSpans = false;
  ASSERT_EQ(ReadNativeFile(loaded, path).status, LoadStatus::Loaded);
  std::filesystem::remove(path);
  sheet.Recalc(false, RecordMessage);
  EXPECT_GT(sheet.overflow().Count(), 0);
  EXPECT_EQ(loaded.overflow().Count(), 0);
  EXPECT_EQ(loaded.cells().Count(), sheet.cells().Count());
  // B2 is 2 * 1E15 and A3 adds A2 to it, giving 2000000000000002, so a result that depends on
  // another formula is compared too.
  for (const char* name : {"A2", "B2", "A3"}) {
    EXPECT_EQ(loaded.cells().CellAt(At(name))->Value(), CellAt(name)->Value()) << name;
  }
  loaded.Done();
}

// A sheet large enough for the loader to place its cells in the order of their positions:
// the load's pass gives every formula the result, error flag and span that the same pass gives
// the sheet built in memory, and the sheet saves to the very bytes it was loaded from.
TEST_F(SheetIoTest, ALargeLoadedSheetComputesAndSavesAsTheSheetItWasSavedFrom) {
  // A linear congruential generator with a fixed seed, so a failure can be repeated. The upper 16
  // bits are used since the low bits of such a generator repeat after short periods; next(n) gives
  // 0 to n - 1.
  uint32_t x = 99;
  const auto next = [&](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  // One letter is enough for the columns used here: 1 is A, 20 is T, and 21, reached by the
  // comparison below, is U.
  const auto name = [](uint32_t col, uint32_t row) {
    return std::string(1, static_cast<char>('A' + col - 1)) + std::to_string(row);
  };
  for (uint16_t row = 1; row <= 60; ++row) {
    for (uint16_t col = 1; col <= 20; ++col) {
      TextBuffer text;
      CellKind kind = CellKind::Formula;
      // Of the nine outcomes one leaves the position empty, one each makes a value, a label, a
      // forward reference, a sum and a circular formula, and the remaining three make backward
      // formulas.
      switch (next(9)) {
        case 0:
          continue;  // an empty position, for spans to run into
        case 1:
          kind = CellKind::Value;
          break;
        case 2:
          kind = CellKind::Text;
          text.Assign("'a label that runs on and on");
          break;
        case 3:  // forward: left unsettled by one pass
          text.Assign(name(1 + next(20), 1 + next(60)) + "*2+1");
          break;
        case 4:
          // The range runs from column A, at this row or above, to this row, at this column or
          // left of it. It takes in the cell itself when next(col) gives col - 1.
          text.Assign("@SUM(" + name(1, 1 + next(row)) + ".." + name(1 + next(col), row) + ")");
          break;
        case 5:
          text.Assign(name(col, row) + "+1");  // circular
          break;
        default:  // backward
          text.Assign(name(1 + next(col), 1 + next(row)) + "+" + name(1 + next(20), 1 + next(row)) +
                      "*1E12");
      }
      // The number is the content of a value cell, 5.5 for C5 (5 * 0.5 + 3). Formulas get it as
      // well, which is why their results are reset below.
      ASSERT_TRUE(sheet.StoreCell(kind, {col, row}, false, row * 0.5L + col, text));
    }
  }
  // Guards the test itself: with fewer cells the loader would not take the path this test is
  // about. About eight ninths of the 1200 positions are filled.
  ASSERT_GT(sheet.cells().Count(), CellTable::MinPlacedCells);
  const std::string path = Path("large");
  ASSERT_TRUE(WriteNativeFile(sheet, path).ok());
  const Bytes saved = Get(path);
  // What the load starts from: every formula's result 0, without error.
  for (Cell* cell = SpreadsheetTestPeer(sheet).cells().FirstCell(); cell != nullptr;
       cell = SpreadsheetTestPeer(sheet).cells().NextCell()) {
    // Forward and circular formulas read results from before the pass, so both sheets must start
    // it from the same numbers to be comparable.
    if (cell->IsFormula()) static_cast<FormulaCell*>(cell)->SetResult(false, 0);
  }
  sheet.RecalcEverything(false, RecordMessage);

  Spreadsheet loaded;
  ASSERT_EQ(ReadNativeFile(loaded, path).status, LoadStatus::Loaded);
  ASSERT_EQ(loaded.cells().Count(), sheet.cells().Count());
  // Goes one row and one column beyond the filled block, so that cells or spans that should not be
  // there are noticed as well.
  for (uint16_t row = 1; row <= 61; ++row) {
    for (uint16_t col = 1; col <= 21; ++col) {
      const Cell* want = sheet.cells().CellAt({col, row});
      const Cell* got = loaded.cells().CellAt({col, row});
      ASSERT_EQ(got->Kind(), want->Kind()) << name(col, row);
      // Compares encoded bytes because == takes 0 and -0 as equal and a NaN as unequal to itself.
      uint8_t wantBytes[10], gotBytes[10];
      EncodeReal(want->Value(), wantBytes);
      EncodeReal(got->Value(), gotBytes);
      EXPECT_TRUE(std::equal(gotBytes, gotBytes + 10, wantBytes)) << name(col, row);
      EXPECT_EQ(got->HasError(), want->HasError()) << name(col, row);
      EXPECT_EQ(loaded.overflow().OverflowOwner({col, row})->pos,
                sheet.overflow().OverflowOwner({col, row})->pos)
          << name(col, row);
    }
  }
  const std::string again = Path("again");
  ASSERT_TRUE(WriteNativeFile(loaded, again).ok());
  // Shows that neither placing the cells by position nor the recalculation changed anything that
  // is stored.
  EXPECT_EQ(Get(again), saved);
  loaded.Done();
}

}  // namespace
}  // namespace quorex
