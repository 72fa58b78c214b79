// The key decoder: turns the bytes a terminal sends (xterm, tmux/screen and the Linux
// console forms) into 16-bit key codes. It is a pure function over bytes: the terminal
// backend feeds it what it has read and tells it whether more bytes may still be on their
// way (a lone ESC is only told from the start of a sequence by a pause).
//
// Characters give their code (Backspace 8 or 127 gives 8, CR or LF gives 13, UTF-8 text gives
// its code page 437 byte); ESC followed by a character is that character with Alt (PC scan
// codes, Alt-X 2D00h); CSI and SS3 sequences give the extended keys, with the xterm modifier
// forms ESC [ 1 ; m X and ESC [ n ; m ~ decoded whether or not the terminal description lists
// them. Sequences that name no key are swallowed whole. An SGR mouse report (ESC [ < b ; x ; y
// M or m) gives Key::Mouse with its event. The markers of a bracketed paste are swallowed here
// like any other sequence: the text between them is taken whole, before decoding, by KeyInput.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace quorex {

struct DecodedKey {
  enum class Status {
    Key,         // `key` is valid; `length` bytes were used
    Ignored,     // `length` bytes named no key and are dropped
    Incomplete,  // the bytes may be the start of a longer sequence: wait for more
  };
  Status status = Status::Incomplete;
  KeyCode key = 0;
  std::size_t length = 0;
  MouseEvent mouse = {};  // for Key::Mouse
};

// The markers a terminal puts around pasted text once bracketed paste is on.
inline constexpr std::string_view PasteBegin = "\x1b[200~";
inline constexpr std::string_view PasteEnd = "\x1b[201~";

// The mouse event of an SGR report's parameters (b ; x ; y, without the '<') and its final
// byte ('M' for a press or a motion, 'm' for a release); nothing for a report that names none
// (a motion without a button, a coordinate below 1).
std::optional<MouseEvent> SgrMouseEvent(std::string_view parameters, char final);

class KeyDecoder {
 public:
  // `utf8`: input bytes 128-255 are UTF-8 (else each is one Latin-1 character).
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // The longest sequence that may stay incomplete; anything longer is decided at once.
  static constexpr std::size_t MaxSequence = 32;

  // Adds a sequence that gives `key` (from the terminal description). Only sequences that
  // start with ESC are kept; they take precedence over the built-in forms, the longest first.
  void AddSequence(std::string_view bytes, KeyCode key);

  // Decodes the key at the front of `bytes`. With `final` false, bytes that may still grow
  // into a longer sequence give Incomplete (length 0); with `final` true (the input paused,
  // or nothing more will come) they are decided: a lone ESC gives 27. Non-empty input always
  // gives a length of 1 or more unless Incomplete, and never more than its size; Incomplete
  // is given only for fewer than MaxSequence bytes.
  DecodedKey Decode(std::string_view bytes, bool final) const;

  // Every key in `bytes`, as if they arrived at once and the input then paused.
  std::vector<KeyCode> DecodeAll(std::string_view bytes) const;

 private:
  DecodedKey DecodeEscape(std::string_view bytes, bool final) const;
  DecodedKey DecodeText(std::string_view bytes, bool final) const;

  bool utf8_;
  std::vector<std::pair<std::string, KeyCode>> sequences_;  // longest first
};

}  // namespace quorex
