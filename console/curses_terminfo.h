// The terminal's description, read once from its terminfo entry into tables indexed by
// enums: the control sequences the backend sends (Capability), its flags and numbers, and
// the key sequences the decoder learns. Reading it is the only use of the terminfo database;
// everything after works on the copied strings.
//
// Curses is included only by curses_terminfo.cc; this header exposes no curses type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"

namespace quorex {

// The string capabilities the backend uses, with their terminfo names.
enum class Capability : uint8_t {
  MoveTo,            // cup: cursor to (row, column), both counted from 0
  MoveRight,         // cuf: cursor n columns right
  Plain,             // sgr0: all attributes off
  Bold,              // bold
  Blink,             // blink
  Reverse,           // rev
  SetForeground,     // setaf: foreground colour n, in the terminal's colour order
  SetBackground,     // setab: background colour n
  HideCursor,        // civis
  ShowCursor,        // cnorm
  ShowCursorStrong,  // cvvis: the "very visible" cursor
  CursorShape,       // Ss: cursor shape n (DECSCUSR)
  ResetCursorShape,  // Se: the terminal's own cursor shape
  EnterScreen,       // smcup: to the program's own screen
  LeaveScreen,       // rmcup: back to the normal screen
  ClearScreen,       // clear
  Bell,              // bel
  ScrollRegion,      // csr: scroll region from row a to row b, counted from 0
  ScrollUp,          // ind: scroll the region up one row
  ScrollUpBy,        // indn: up n rows
  ScrollDown,        // ri: down one row
  ScrollDownBy,      // rin: down n rows
  Count
};

// The boolean capabilities the backend uses.
enum class TerminfoFlag : uint8_t {
  AutoMargin,  // am: writing the last column wraps
  LateWrap,    // xenl: the wrap waits for the next character
  Count
};

// The numeric capabilities the backend uses.
enum class TerminfoNumber : uint8_t {
  Colours,  // colors
  Lines,    // lines: the size when the terminal cannot be asked
  Columns,  // cols
  Count
};

// A key's sequence as the description gives it.
struct TerminfoKey {
  std::string sequence;
  KeyCode key;
};

class Terminfo {
 public:
  // Reads the description of terminal type `type` for output on descriptor fd. Gives no
  // value when the type is unknown.
  static std::optional<Terminfo> Load(const char* type, int fd);

  // The capability's text without its padding marks ("$<5>"); empty when the terminal lacks it.
  const std::string& operator[](Capability capability) const {
    return strings_[static_cast<std::size_t>(capability)];
  }
  bool flag(TerminfoFlag flag) const { return flags_[static_cast<std::size_t>(flag)]; }
  // The number, 0 when the terminal lacks it.
  int number(TerminfoNumber number) const { return numbers_[static_cast<std::size_t>(number)]; }

  // The colours the description can set: its colour count, or 0 when it lacks a way to set
  // the foreground or the background.
  int colourCount() const;

  // The sequences of the cursor keys, the editing keys and F1 to F12 that the description
  // gives (keys it lacks are not listed).
  const std::vector<TerminfoKey>& keys() const { return keys_; }

 private:
  std::array<std::string, static_cast<std::size_t>(Capability::Count)> strings_;
  std::array<bool, static_cast<std::size_t>(TerminfoFlag::Count)> flags_{};
  std::array<int, static_cast<std::size_t>(TerminfoNumber::Count)> numbers_{};
  std::vector<TerminfoKey> keys_;
};

// A capability with its numeric parameters filled in; empty when the capability is.
std::string WithParameters(const std::string& capability, int a, int b = 0);

// The same without a string of its own: a view of the description library's buffer, good
// until the next call (for the painter, which must ask for no memory while it paints).
std::string_view ParametersView(const std::string& capability, int a, int b = 0);

}  // namespace quorex
