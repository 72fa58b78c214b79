/*
 * Checks quoted includes against a table of folder dependencies, and curses includes against a
 * rule on file names. CheckTreeIncludes walks the tree and passes each source file's text, with
 * its path relative to the root, to CheckFileIncludes. That takes the path's first folder as the
 * layer, parses the text line by line and records what breaks a rule. The text is not
 * preprocessed: a line counts when, after blanks, it starts with an include directive, even inside
 * a block comment or a disabled #if.
 */
#include "checks/include_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace quorex::checks {

namespace {

// Each layered folder and the folders it may include besides itself. The graph points down:
// app uses everything but the tool's program; tool uses io and below; io uses sheet and
// below; sheet uses formula, cells and base; console and formula stand side by side on cells
// and base, so the console knows no sheet and no formula, and the formula code no screen.
struct FolderUses {
  std::string_view folder;
  std::array<std::string_view, 7> uses;  // unused entries are empty
};
// Each row is written out in full, because MayInclude reads only the including folder's row and
// does not follow the rows of the folders named there. A new lower folder must be added to every
// row that may use it.
constexpr std::array<FolderUses, 8> layers = {{
    {"base", {}},
    {"cells", {"base"}},
    {"console", {"cells", "base"}},
    {"formula", {"cells", "base"}},
    {"sheet", {"formula", "cells", "base"}},
    {"io", {"sheet", "formula", "cells", "base"}},
    {"tool", {"io", "sheet", "formula", "cells", "base"}},
    {"app", {"io", "sheet", "formula", "console", "cells", "base"}},
}};

// Folders outside the layers that may include any header of the tree.
constexpr std::array<std::string_view, 4> freeFolders = {"bench", "fuzz", "e2e", "checks"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The result points into the constant table; it is null for free folders as well as for unknown
// names.
const FolderUses* LayerOf(std::string_view folder) {
  for (const FolderUses& layer : layers) {
    if (layer.folder == folder) return &layer;
  }
  return nullptr;
}

// "cells/cell.cc" gives "cells"; a path without a slash gives an empty view, which callers take as
// "no folder".
std::string_view FirstComponent(std::string_view path) {
  size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// A path without a slash comes back whole, so <term.h> and <ncursesw/term.h> both give "term.h".
std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsKnownFolder(std::string_view folder) {
  return LayerOf(folder) != nullptr || Contains(freeFolders, folder);
}

// May a file in `from` include a header of `to`? Both are known folders.
bool MayInclude(std::string_view from, std::string_view to) {
  if (from == to || Contains(freeFolders, from)) return true;
  const FolderUses* layer = LayerOf(from);
  // The unused slots of a row are empty strings, so an empty `to` would be found there and must be
  // ruled out first.
  return layer && !to.empty() && Contains(layer->uses, to);
}

// An angled curses header: <curses.h>, <ncursesw/curses.h>, <term.h>, <ncursesw/term.h> and the
// like.
bool IsCursesHeader(std::string_view header) {
  std::string_view name = BaseName(header);
  // "curses" may stand anywhere, which covers ncurses.h and the ncursesw folder; the other two
  // must match the whole name, so that a header such as "xterm.h" is not caught.
  return header.find("curses") != std::string_view::npos || name == "term.h" || name == "termcap.h";
}

bool IsCursesBackend(std::string_view file) {
  return FirstComponent(file) == "console" && BaseName(file).starts_with("curses_");
}

// An include line's header and whether it is quoted ("…") rather than angled (<…>).
struct IncludeLine {
  // A view into the parsed line, valid only as long as the file's text is.
  std::string_view header;
  bool quoted = false;
};

// Consumes the line from the front; what follows the closing mark is ignored. `  #  include
// "a/b.h" // x` gives a/b.h, quoted.
std::optional<IncludeLine> ParseInclude(std::string_view line) {
  auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skipBlanks();
  if (line.empty()) return std::nullopt;
  char open = line.front();
  char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
  if (close == '\0') return std::nullopt;
  // The search starts at 1 to pass the opening mark. For "a.h" in quotes, end is 4 and the header
  // is the 3 characters from index 1.
  size_t end = line.find(close, 1);
  if (end == std::string_view::npos) return std::nullopt;
  return IncludeLine{line.substr(1, end - 1), open == '"'};
}

}  // namespace

std::vector<IncludeViolation> CheckFileIncludes(std::string_view file, std::string_view text) {
  std::vector<IncludeViolation> found;
  std::string_view folder = FirstComponent(file);
  auto report = [&](int line, std::string message) {
    found.push_back({std::string(file), line, std::move(message)});
  };
  if (!IsKnownFolder(folder)) {
    report(1, "folder \"" + std::string(folder.empty() ? "." : folder) +
                  "\" has no place in the layers (add it to checks/include_rules.cc)");
    return found;
  }
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the text's end; start then passes text.size() and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    std::optional<IncludeLine> include = ParseInclude(line);
    if (!include) continue;
    std::string header(include->header);
    // Comes before the free-folder test below, so bench, fuzz, e2e and checks are held to the
    // curses rule too.
    if (!include->quoted && IsCursesHeader(include->header)) {
      if (!IsCursesBackend(file)) {
        report(lineNumber, "includes <" + header + ">; only console/curses_* include curses");
      }
      continue;
    }
    if (!include->quoted || Contains(freeFolders, folder)) continue;
    // Must come before the folder is taken from the header: "cells/../app/x.h" would otherwise
    // pass as an include of cells.
    if (include->header.find("..") != std::string_view::npos) {
      report(lineNumber, "includes \"" + header + "\" through \"..\"; name the folder instead");
      continue;
    }
    std::string_view target = FirstComponent(include->header);
    if (target.empty()) {
      report(lineNumber, "includes \"" + header + "\" without its folder");
    } else if (!IsKnownFolder(target)) {
      report(lineNumber,
             "includes \"" + header + "\" from the unknown folder " + std::string(target));
    } else if (!MayInclude(folder, target)) {
      report(lineNumber, "includes \"" + header + "\": " + std::string(folder) +
                             " may not include " + std::string(target) + ", not a layer below it");
    }
  }
  return found;
}

std::vector<IncludeViolation> CheckTreeIncludes(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<IncludeViolation> found;
  fs::recursive_directory_iterator it(root), end;
  for (; it != end; ++it) {
    const fs::path& path = it->path();
    std::string name = path.filename().string();
    if (it->is_directory()) {
      // Keeps the next step of the iterator from entering this folder. The root's own name is not
      // tested.
      if (name.starts_with('.') || name.starts_with("build")) it.disable_recursion_pending();
      continue;
    }
    std::string extension = path.extension().string();
    if (!it->is_regular_file() || (extension != ".h" && extension != ".cc")) continue;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // generic_string gives '/' on every platform, which FirstComponent and BaseName split at.
    std::string relative = fs::relative(path, root).generic_string();
    std::vector<IncludeViolation> inFile = CheckFileIncludes(relative, text);
    found.insert(found.end(), inFile.begin(), inFile.end());
  }
  // Directory order is unspecified, so sorting makes the output repeatable. A line yields at most
  // one violation, so file and line settle the order.
  std::sort(found.begin(), found.end(), [](const IncludeViolation& a, const IncludeViolation& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return found;
}

std::string FormatViolation(const IncludeViolation& violation) {
  std::ostringstream out;
  out << violation.file << ':' << violation.line << ": " << violation.message;
  return out.str();
}

}  // namespace quorex::checks
