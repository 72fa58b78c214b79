// Printing to a named output, as the Print command chooses it: an empty name or "PRN" in any
// case is the system's printer (the spooler, base/spooler.h; a file called PRN is never
// made); a character device or a FIFO is written directly; anything else is a regular file
// written through the never-harm writer (base/safe_file.h) in replace mode, so a failed or
// stopped print leaves an existing file byte for byte as it was. A directory, or a FIFO
// without a reader, cannot be opened. No drawing, no questions: the result tells what
// happened, and the caller shows its message.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/output_wait.h"
#include "io/print.h"

namespace quorex {

class Spreadsheet;

enum class PrintStatus : uint8_t {
  Printed,
  Stopped,           // stopped before the end: the spooler or the device keeps its part
  StoppedUnwritten,  // a print to a file stopped before the end: the file is left as it was
  CannotOpen,        // the output could not be opened (a directory, a FIFO without a reader, ...)
  NoPrinter,         // neither lp nor lpr is installed
  PrinterError,      // the spooler could not be started, broke its pipe or failed
  DiskFull,          // a write to a file or device failed
  NoMemory,          // memory ran out (reported as the allocation path reports): a file is
                     // left as it was
};

// The user's message for a status ("" for Printed, Stopped and NoMemory; "Printing stopped:
// nothing written" for StoppedUnwritten).
std::string_view PrintStatusMessage(PrintStatus status);

// True for the printer's names: an empty name and "PRN" in any case.
bool IsPrinterName(std::string_view name);

// Prints the sheet to the named output. Printed when every page reached the output (and the
// spooler ended well, or the file was put in place).
// A device, a FIFO or the spooler that takes no bytes makes the writes wait through `wait`
// (base/output_wait.h); a wait it gives up stops the print (Stopped).
PrintStatus PrintToOutput(const Spreadsheet& sheet, std::string_view name, PrintOptions options,
                          const BeforePage& beforePage = {}, const OutputWait& wait = {});

}  // namespace quorex
