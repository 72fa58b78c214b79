// F1: the help file "QUOREX.HLP" in the text-file viewer (app/text_viewer.h). The file is
// looked up where it may have been put, so F1 works wherever the program is started: the
// current directory, then beside the executable, then the installed data directory
// (share/quorex/ beside the executable's bin/, then the one the program was built for).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quorex {

struct Application;

inline constexpr char HelpFileName[] = "QUOREX.HLP";

// The places of the help file, in the order they are tried, for an executable in the
// directory `programDir` (none beside it when empty).
std::vector<std::string> HelpFileCandidates(const std::string& programDir);

// The first of the names that is a regular file and opens for reading; "" when none does.
std::string FirstReadableFile(std::span<const std::string> names);

// The directory of the running program ("" when it cannot be had).
std::string ProgramDirectory();

// Shows the help file found first in the viewer, under the name "QUOREX.HLP"; nothing when
// there is none. Lays the windows out again when the screen changed size meanwhile; the
// caller redraws the screen.
void ShowHelp(Application& app);

}  // namespace quorex
