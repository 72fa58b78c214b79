// The results of loading a sheet from its file and of writing it to one (the operations are
// the sheet's own: Spreadsheet::ReadFile, WriteFile, Load, SaveTo and AskSave, implemented in
// sheet/sheet_io.cc), and the messages the user is shown for them.
//
// ReadFile and WriteFile neither prompt nor wait for a key: they serve the tool and the
// rescue files as they are, and the interactive Load, SaveTo and AskSave, which add the
// progress messages, the error line and the questions.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorex {

// What a load did with the file.
enum class LoadStatus : uint8_t {
  Loaded,      // the file was a sheet file and was read (see LoadDamage for how much)
  CannotOpen,  // missing, unreadable, or not a regular file: the sheet is empty and unnamed
  NotSheet,    // no sheet magic at the start: the sheet is empty and unnamed
  NoMemory,    // the sheet's tables could not be made: the object holds no contents
};

// The first damage a load met in a sheet file. Whatever was read before it stays in the
// sheet; entries the sheet must not hold are dropped.
enum class LoadDamage : uint8_t {
  None,
  CutShort,       // the file ends (or a read fails) before the last counted entry
  UnknownKind,    // a cell of a kind no reader knows
  TextTooLong,    // a label or formula longer than a text may be
  BadEntries,     // entries the sheet must not hold (a column or row of 0, a second cell at
                  // one position, a width outside 3 to 74, a format range with a zero or
                  // reversed corner), dropped
  TrailingBytes,  // bytes after the last counted cell
  OutOfMemory,    // memory ran out while reading: the rest of the file was not read
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  LoadDamage damage = LoadDamage::None;
  int error = 0;  // the system's error number behind CannotOpen

  // The sheet object holds contents (an empty sheet after CannotOpen or NotSheet).
  bool constructed() const { return status != LoadStatus::NoMemory; }
  // The sheet holds less than (or other than) the file: it is left unnamed and changed.
  bool damaged() const { return damage != LoadDamage::None; }
};

// What a write of the sheet to a file did. On every failure the file that was there is byte
// for byte as it was and nothing else is left behind.
enum class SaveStatus : uint8_t {
  Saved,
  CannotOpen,  // refused before writing (not a regular file, not writable, no directory...)
  DiskFull,    // a write, fsync or rename failed
  NoMemory,    // no memory for the stream's buffer ("Out of memory" was shown)
};

struct SaveResult {
  SaveStatus status = SaveStatus::Saved;
  int error = 0;  // the system's error number behind CannotOpen or DiskFull, when known

  bool ok() const { return status == SaveStatus::Saved; }
};

// What the save question ended in.
enum class SaveAnswer : uint8_t {
  Saved,     // nothing unsaved is left: the sheet had no changes, or it was saved
  Declined,  // the user chose not to save (no, ESC, or an empty file name)
  Failed,    // the user wanted it saved and the save failed: the sheet must be kept
  Cancelled,  // the user said yes, then ESC at the save's own questions: the command that
              // asked is cancelled, and the sheet stays with its changes
};

// True when the command that asked the save question must stop and keep the sheet as it is:
// a wanted save failed, or the user cancelled it inside its own questions.
inline bool SaveKeepsSheet(SaveAnswer answer) {
  return answer == SaveAnswer::Failed || answer == SaveAnswer::Cancelled;
}

// The error line's message for a load that did not read the file: "Cannot open file" or
// "Not a Quorex v2.0 spreadsheet file"; "" otherwise.
std::string_view LoadStatusMessage(LoadStatus status);
// The message for a damaged file: "The file is damaged: only part of it was read", or, when
// memory ran out, "Not enough memory: only part of the file was read"; "" for None.
std::string_view LoadDamageMessage(LoadDamage damage);
// "Cannot open file" or "Disk full"; "" for Saved and NoMemory (already reported).
std::string_view SaveStatusMessage(SaveStatus status);

}  // namespace quorex
