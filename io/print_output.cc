#include "io/print_output.h"

#include <cerrno>
#include <new>

#include "base/memory.h"
#include "base/safe_file.h"
#include "base/spooler.h"
#include "base/text_conv.h"

namespace quorex {

namespace {

PrintStatus PrintToPrinter(const Spreadsheet& sheet, PrintOptions options,
                           const BeforePage& beforePage, const OutputWait& wait) {
  SpoolerPipe printer;
  printer.SetOutputWait(wait);
  switch (printer.Open()) {
    case SpoolerStatus::Ok:
      break;
    case SpoolerStatus::NotFound:
      return PrintStatus::NoPrinter;
    case SpoolerStatus::CannotStart:
      return PrintStatus::PrinterError;
  }
  const PrintOutcome outcome = PrintSheet(sheet, printer, options, beforePage);
  // The spooler keeps what it was sent before a stop; its end is waited for either way.
  const bool closed = printer.Close();
  if (outcome == PrintOutcome::Stopped || printer.cancelled()) return PrintStatus::Stopped;
  return outcome == PrintOutcome::Printed && closed ? PrintStatus::Printed
                                                    : PrintStatus::PrinterError;
}

PrintStatus PrintToFile(const Spreadsheet& sheet, std::string_view name, PrintOptions options,
                        const BeforePage& beforePage, const OutputWait& wait) {
  SafeFile file;
  file.SetOutputWait(wait);
  const WriteMode mode = WriteModeFor(name);
  if (!file.Open(name, mode).ok()) return PrintStatus::CannotOpen;
  // A stop leaves a file as it was; a device or FIFO keeps what it took.
  const PrintStatus stopped =
      mode == WriteMode::Direct ? PrintStatus::Stopped : PrintStatus::StoppedUnwritten;
  switch (PrintSheet(sheet, file, options, beforePage)) {
    case PrintOutcome::Printed: {
      const FileResult committed = file.Commit();
      if (committed.ok()) return PrintStatus::Printed;
      return committed.error == ECANCELED ? stopped : PrintStatus::DiskFull;
    }
    case PrintOutcome::Stopped:
      file.Abandon();
      return stopped;
    case PrintOutcome::WriteFailed:
      break;
  }
  const bool cancelled = file.failure().error == ECANCELED;
  file.Abandon();
  return cancelled ? stopped : PrintStatus::DiskFull;
}

}  // namespace

std::string_view PrintStatusMessage(PrintStatus status) {
  switch (status) {
    case PrintStatus::Printed:
    case PrintStatus::Stopped:
    case PrintStatus::NoMemory:
      return "";
    case PrintStatus::StoppedUnwritten:
      return "Printing stopped: nothing written";
    case PrintStatus::CannotOpen:
      return FileStatusMessage(FileStatus::CannotOpen);
    case PrintStatus::NoPrinter:
      return NoPrinterMessage;
    case PrintStatus::PrinterError:
      return "Printer error";
    case PrintStatus::DiskFull:
      return FileStatusMessage(FileStatus::DiskFull);
  }
  return "";
}

bool IsPrinterName(std::string_view name) { return name.empty() || UpperText(name) == "PRN"; }

PrintStatus PrintToOutput(const Spreadsheet& sheet, std::string_view name, PrintOptions options,
                          const BeforePage& beforePage, const OutputWait& wait) {
  // The page texts and the output's names are strings: without memory for one the print
  // ends, its temporary file or pipe given back on the way out.
  try {
    if (IsPrinterName(name)) return PrintToPrinter(sheet, options, beforePage, wait);
    return PrintToFile(sheet, name, options, beforePage, wait);
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
    return PrintStatus::NoMemory;
  }
}

}  // namespace quorex
