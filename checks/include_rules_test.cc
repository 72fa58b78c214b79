/*
 * Tests the include rules at two levels. Single lines go straight to CheckFileIncludes, where the
 * file is only a path string and nothing on disk is needed. The IncludeTree tests write small
 * source trees below the temporary folder and run CheckTreeIncludes on them, which also covers the
 * walk, the skipped folders and the line numbers. Each of those tests gets its own folder, removed
 * before and after it runs.
 */
#include "checks/include_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorex::checks {
namespace {

// One include line and its verdict: the first folder of `file` selects the rule, `line` is the
// file's whole text, and `allowed` means that no violation is found.
struct IncludeCase {
  const char* file;
  const char* line;
  bool allowed;
};

// Besides pairs of layers, the table covers blanks around '#', a header without its folder, "..",
// an unknown folder, angled headers and a commented-out include, which is ignored because the line
// does not start with '#'. The two bench rows belong together: a free folder may include app, yet
// not curses.
TEST(IncludeRules, FoldersIncludeTheirOwnAndLowerLayersOnly) {
  const IncludeCase cases[] = {
      {"cells/cell.cc", "#include \"cells/cell.h\"", true},
      {"cells/cell.cc", "#include \"base/memory.h\"", true},
      {"cells/cell.cc", "#include \"app/application.h\"", false},
      {"cells/cell.cc", "#include \"console/screen.h\"", false},
      {"base/memory.cc", "#include \"cells/cell.h\"", false},
      {"console/screen.cc", "#include \"cells/cell.h\"", true},
      {"console/screen.cc", "#include \"formula/formula_parser.h\"", false},
      {"console/screen.cc", "#include \"sheet/spreadsheet.h\"", false},
      {"console/screen.cc", "#include \"io/csv_reader.h\"", false},
      {"formula/x.cc", "#include \"cells/cell_name.h\"", true},
      {"formula/x.cc", "#include \"console/screen.h\"", false},  // side by side, not stacked
      {"io/sheet_csv.cc", "#include \"sheet/spreadsheet.h\"", true},
      {"io/sheet_csv.cc", "#include \"base/cp437_text.h\"", true},
      {"io/sheet_csv.cc", "#include \"console/screen.h\"", false},
      {"io/sheet_csv.cc", "#include \"tool/tool_io.h\"", false},
      {"io/sheet_csv.cc", "#include \"app/application.h\"", false},
      {"sheet/sheet_io.cc", "#include \"io/csv_reader.h\"", false},
      {"sheet/recalc.cc", "#include \"console/message_line.h\"", false},  // the model has no screen
      {"app/sheet_window.cc", "#include \"console/message_line.h\"", true},
      {"app/file_commands.cc", "#include \"io/sheet_csv.h\"", true},
      {"app/file_commands.cc", "#include \"tool/tool_io.h\"", false},
      {"tool/tool_commands.cc", "#include \"io/sheet_csv.h\"", true},
      {"tool/tool_commands.cc", "#include \"console/screen.h\"", false},
      {"formula/x.cc", "  #  include \"sheet/spreadsheet.h\"", false},
      {"sheet/recalc.cc", "#include \"formula/formula_parser.h\"", true},
      {"sheet/recalc.cc", "#include \"app/menu.h\"", false},
      {"app/main.cc", "#include \"console/curses_terminal.h\"", true},
      {"tool/main.cc", "#include \"sheet/spreadsheet.h\"", true},
      {"tool/main.cc", "#include \"app/application.h\"", false},
      {"sheet/recalc.cc", "#include \"tool/report.h\"", false},
      {"bench/x_bench.cc", "#include \"app/application.h\"", true},
      {"fuzz/x_fuzz.cc", "#include \"sheet/spreadsheet.h\"", true},
      {"cells/cell.cc", "#include \"cell.h\"", false},
      {"cells/cell.cc", "#include \"../app/application.h\"", false},
      {"cells/cell.cc", "#include \"nowhere/x.h\"", false},
      {"cells/cell.cc", "#include <vector>", true},
      {"cells/cell.cc", "// #include \"app/application.h\"", true},
      {"console/curses_terminal.cc", "#include <ncursesw/curses.h>", true},
      {"console/curses_terminfo.cc", "#include <ncursesw/term.h>", true},
      {"console/screen.cc", "#include <ncursesw/curses.h>", false},
      {"console/screen.cc", "#include <term.h>", false},
      {"app/main.cc", "#include <curses.h>", false},
      {"bench/x_bench.cc", "#include <ncurses.h>", false},
  };
  for (const IncludeCase& c : cases) {
    // The text has no newline, so each case also takes the path for an unterminated last line.
    std::vector<IncludeViolation> found = CheckFileIncludes(c.file, c.line);
    // All cases fail at this same place, so the message has to name the one concerned.
    EXPECT_EQ(found.empty(), c.allowed) << c.file << ": " << c.line;
  }
}

TEST(IncludeRules, UnknownFolderIsReported) {
  // The empty text shows that the report comes from the path alone, before a line is read.
  std::vector<IncludeViolation> found = CheckFileIncludes("extras/x.cc", "");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].message.find("extras"), std::string::npos);
}

// A small tree on disk with one offending include among good ones.
class IncludeTree : public ::testing::Test {
 protected:
  // Only chooses the path and clears it; the folder itself comes into being with the first Write.
  // The test's name is part of the path, so the two tests do not share a tree within a run.
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() /
        ("include_rules_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an interrupted run under the same name would otherwise be checked along with
    // the new ones.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Write(const std::string& file, const std::string& text) {
    std::filesystem::path path = root_ / file;
    // An ofstream creates the file but not its folders.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before CheckTreeIncludes reads it.
    std::ofstream(path) << text;
  }

  std::filesystem::path root_;
};

TEST_F(IncludeTree, NamesFileAndLineOfTheOffendingInclude) {
  Write("base/memory.h", "#pragma once\n");
  Write("cells/cell.h", "#pragma once\n#include \"base/memory.h\"\n");
  // The offending include stands on the fourth line; the blank line and the angled include before
  // it must be counted too.
  Write("cells/cell.cc",
        "#include \"cells/cell.h\"\n"
        "\n"
        "#include <string>\n"
        "#include \"app/application.h\"\n");
  Write("app/application.h", "#pragma once\n#include \"cells/cell.h\"\n");
  Write("build/app/generated.cc", "#include \"app/application.h\"\n");  // skipped
  Write(".hidden/x.cc", "#include \"app/application.h\"\n");            // skipped
  Write("cells/notes.txt", "#include \"app/application.h\"\n");         // not a source

  std::vector<IncludeViolation> found = CheckTreeIncludes(root_);
  // The skipped files would raise this count if they were read: "build" and ".hidden" are unknown
  // folders, and cells may not include app.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "cells/cell.cc");
  EXPECT_EQ(found[0].line, 4);
  // "cells/cell.cc" has 13 characters and ":4:" has 3, so 16 cover the place without fixing the
  // message's wording.
  EXPECT_EQ(FormatViolation(found[0]).substr(0, 16), "cells/cell.cc:4:");
}

// Holds one file without includes, one allowed layer include and one curses include from a backend
// file, so both kinds of rule are passed on a real walk.
TEST_F(IncludeTree, CleanTreeHasNoViolations) {
  Write("base/memory.h", "#pragma once\n");
  Write("app/main.cc", "#include \"base/memory.h\"\n");
  Write("console/curses_terminal.cc", "#include <ncursesw/curses.h>\n");
  EXPECT_TRUE(CheckTreeIncludes(root_).empty());
}

}  // namespace
}  // namespace quorex::checks
