// The layer rules for `#include` lines. The libraries form a graph pointing down:
//   app     -> io, sheet, formula, console, cells, base
//   tool    -> io, sheet, formula, cells, base
//   io      -> sheet, formula, cells, base
//   sheet   -> formula, cells, base
//   formula -> cells, base        console -> cells, base        cells -> base
// A folder may include its own headers and those of the folders it uses, never others.
// bench/, fuzz/, e2e/ and checks/ may include anything. Only the curses backend files
// (console/curses_*) include the curses headers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorex::checks {

// One broken rule: where it is and what is wrong.
struct IncludeViolation {
  std::string file;  // path relative to the tree's root, with '/' separators
  int line = 0;      // counted from 1
  std::string message;
};

// The violations in one file's text; `file` is its path relative to the tree's root.
std::vector<IncludeViolation> CheckFileIncludes(std::string_view file, std::string_view text);

// The violations in every .h and .cc file under `root`, sorted by file and line. Hidden
// folders and build folders (names starting with "build") are skipped.
std::vector<IncludeViolation> CheckTreeIncludes(const std::filesystem::path& root);

// "file:line: message".
std::string FormatViolation(const IncludeViolation& violation);

}  // namespace quorex::checks
