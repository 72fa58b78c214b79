// The text-file viewer behind F1: it takes over the whole screen and shows a text file one
// page of PageLines lines at a time under a two-row header, pages forward and back on keys,
// and returns when the user leaves. It does not restore the screen: the caller redraws.
//
// Line format: a line that starts with "~" takes its characters 2 and 3 as a decimal text
// colour (leading blanks allowed, anything else is 0; above 15 the text blinks in colour mod
// 16) and shows its characters from 4 on; every other line shows whole in blue. Every page
// is on light grey. A line is read into at most 255 characters (the rest of it is skipped), a
// CR before its line end is dropped, and the screen's right edge cuts it.
//
// The viewer knows nothing of sheets: while it is open a terminal resize redraws its own page
// and header at the new size.
#pragma once

#include <string_view>

namespace quorex {

// Lines on one page of the viewer.
inline constexpr int PageLines = 23;

// Shows the file at `path` with `name` in the header. A file that cannot be opened for
// reading (missing, not a regular file, no permission) shows nothing: the viewer returns at
// once. An empty file shows one empty page. Never reports an error.
void ViewTextFile(std::string_view name, std::string_view path);

// ViewTextFile with the name as its own path.
inline void ViewTextFile(std::string_view name) { ViewTextFile(name, name); }

}  // namespace quorex
