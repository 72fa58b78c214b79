// The native sheet file: its reader and writer over the sheet model (the bytes are
// cells/sheet_file.h's; the outcomes and their messages sheet/sheet_io.h's). Nothing here
// prompts, draws or waits for a key: the program's commands, the rescue files, the tool and
// the other formats' entry point (io/sheet_formats.h) share these.
#pragma once

#include <new>
#include <string_view>

#include "base/byte_sink.h"
#include "base/memory.h"
#include "base/safe_file.h"
#include "base/show_error.h"
#include "sheet/sheet_io.h"
#include "sheet/spreadsheet.h"

namespace quorex {

class ObjectStream;

// Every format's write of a named file: opens it through the never-harm writer in `mode`,
// lets `write` (a callable taking the ByteSink& and giving a SaveResult) fill it, and commits
// it. CannotOpen when the file cannot be opened or the rename is refused, DiskFull (with the
// system's error number) when a write or the commit failed; on any failure the old file stays
// as it was and the temporary file is gone.
template <typename Write>
SaveResult WriteThroughSafeFile(std::string_view name, WriteMode mode, Write write) {
  // The writer's paths are strings: without memory for one the save fails as one short of
  // memory for its buffer does (reported as the allocation path reports), the old file kept.
  try {
    SafeFile file;
    const FileResult opened = file.Open(name, mode);
    if (!opened.ok()) return {SaveStatus::CannotOpen, opened.error};
    if (const SaveResult written = write(static_cast<ByteSink&>(file)); !written.ok()) {
      // The file is abandoned when `file` goes: the old one stays.
      if (written.status == SaveStatus::DiskFull) {
        return {SaveStatus::DiskFull, file.failure().error};
      }
      return written;
    }
    const FileResult committed = file.Commit();
    if (!committed.ok()) {
      return {committed.status == FileStatus::CannotOpen ? SaveStatus::CannotOpen
                                                         : SaveStatus::DiskFull,
              committed.error};
    }
    return {};
  } catch (const std::bad_alloc&) {
    ReportAllocFailure(1);
    return {SaveStatus::NoMemory};
  }
}

// Constructs the sheet's contents (Init) and fills them from the named file (a POSIX path used
// as given); the sheet must hold no contents (new, or after Done). The cell table is sized
// from the header's cell count (bounded by what the file can hold); then widths, formats and
// cells are read, lastUsed covers the header's extent and every cell read, the overflow spans
// are rebuilt and every formula is computed (the first formula syntax message of the pass goes
// to showSyntax). Afterwards changed is false and fileName the name, except that a damaged
// file leaves the sheet unnamed and changed, so that a save asks for a name. CannotOpen and
// NotSheet leave an empty, unnamed sheet; NoMemory leaves the sheet without contents.
LoadResult ReadNativeFile(Spreadsheet& sheet, std::string_view name,
                          ShowErrorAndWait showSyntax = ShowNoError);
// ReadNativeFile over a stream the caller opened (a memory stream of bytes read from a pipe,
// for the tool's standard input); `name` becomes fileName.
LoadResult ReadNativeStream(Spreadsheet& sheet, ObjectStream& stream, std::string_view name,
                            ShowErrorAndWait showSyntax = ShowNoError);
// Writes the sheet to the named file through the never-harm writer (base/safe_file.h) in
// `mode`: with Replace the old file is replaced only once the whole new one is on disk;
// CreateNew (the rescue files) never replaces a file. Changes neither fileName nor changed.
SaveResult WriteNativeFile(Spreadsheet& sheet, std::string_view name,
                           WriteMode mode = WriteMode::Replace);
// The sheet's bytes into a sink (the tool's standard output); DiskFull when a write failed.
// The sink is not finished here: its owner commits it.
SaveResult WriteNativeTo(Spreadsheet& sheet, ByteSink& sink);

}  // namespace quorex
