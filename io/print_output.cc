#include "io/print_output.h"

#include "base/safe_file.h"
#include "base/spooler.h"
#include "base/text_conv.h"

namespace quorex {

namespace {

PrintStatus PrintToPrinter(const Spreadsheet& sheet, PrintOptions options,
                           const BeforePage& beforePage) {
  SpoolerPipe printer;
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
  if (outcome == PrintOutcome::Stopped) return PrintStatus::Stopped;
  return outcome == PrintOutcome::Printed && closed ? PrintStatus::Printed
                                                    : PrintStatus::PrinterError;
}

PrintStatus PrintToFile(const Spreadsheet& sheet, std::string_view name, PrintOptions options,
                        const BeforePage& beforePage) {
  SafeFile file;
  if (!file.Open(name, WriteModeFor(name)).ok()) return PrintStatus::CannotOpen;
  switch (PrintSheet(sheet, file, options, beforePage)) {
    case PrintOutcome::Printed:
      return file.Commit().ok() ? PrintStatus::Printed : PrintStatus::DiskFull;
    case PrintOutcome::Stopped:
      file.Abandon();  // the old file stays as it was
      return PrintStatus::Stopped;
    case PrintOutcome::WriteFailed:
      break;
  }
  file.Abandon();
  return PrintStatus::DiskFull;
}

}  // namespace

std::string_view PrintStatusMessage(PrintStatus status) {
  switch (status) {
    case PrintStatus::Printed:
    case PrintStatus::Stopped:
      return "";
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
                          const BeforePage& beforePage) {
  if (IsPrinterName(name)) return PrintToPrinter(sheet, options, beforePage);
  return PrintToFile(sheet, name, options, beforePage);
}

}  // namespace quorex
