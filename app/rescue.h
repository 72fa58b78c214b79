// Rescue files: when the terminal goes away (console/terminal_gone.h) while sheets hold
// unsaved changes, each changed sheet is written, without drawing or asking, to a new file:
// NAME.rescue beside its own file, or unnamed-N.rescue (N its window number) in the current
// directory for a sheet without a name. A name already taken gets -2, -3, ... before
// ".rescue" (two windows on one file get two files); a directory that cannot be written falls
// back to the home directory. Files are created new, never replacing anything, with the
// permission bits of the sheet's own file (0600 for a sheet without one), and the sheets'
// names and changed flags stay as they were. Once the rescue is under way, further ending
// signals are ignored until the program ends (console/terminal_gone.h).
#pragma once

#include <string>
#include <vector>

namespace quorex {

struct Application;

struct RescueReport {
  std::vector<std::string> written;  // the rescue files, in the order of the sheets
  std::vector<std::string> lost;     // the sheets (name or unnamed-N) no file could take
};

// Writes the rescue file of every changed sheet of the app.
RescueReport RescueChangedSheets(Application& app);

// The line for standard error that names the files and what ended the program (the terminal
// going away, or the signal sent); empty when nothing needed rescuing.
std::string RescueMessage(const RescueReport& report);

// Makes a fatal end through std::terminate (an exception that nothing caught) write the
// rescue files of the application's changed sheets first (with the rescue reserve given
// back), restore the terminal and name the files on standard error, then abort as before.
void InstallRescueOnTerminate(Application& app);

// The program's end after the terminal went away: the rescue files, the terminal restored,
// the message on standard error, and exit code 128 + the signal (129 for a hang-up).
[[noreturn]] void EndWithoutTerminal(Application& app);

}  // namespace quorex
