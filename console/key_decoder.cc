// Decoding works on the front of the byte buffer only: each call names one key (or drops one
// sequence) and says how many bytes it used, so the backend can keep the rest for the next
// call. Sequences longer than MaxSequence are never waited for, so the buffer cannot hold an
// undecided sequence for ever.
#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/cp437.h"

namespace quorex {

namespace {

using Status = DecodedKey::Status;

DecodedKey Got(KeyCode key, std::size_t length) { return {Status::Key, key, length}; }
DecodedKey Drop(std::size_t length) { return {Status::Ignored, 0, length}; }
DecodedKey Wait() { return {Status::Incomplete, 0, 0}; }

constexpr char EscByte = '\x1b';

// Modifier bits of the xterm forms: the parameter m is 1 + these bits.
constexpr int ShiftBit = 1;
constexpr int AltBit = 2;
constexpr int CtrlBit = 4;
constexpr int MetaBit = 8;

// The cursor block keys with their Ctrl and Alt forms.
struct NavKey {
  KeyCode plain, ctrl, alt;
};
enum NavIndex {
  NavHome,
  NavUp,
  NavPgUp,
  NavLeft,
  NavRight,
  NavEnd,
  NavDown,
  NavPgDn,
  NavIns,
  NavDel
};
constexpr NavKey navKeys[] = {
    {Key::Home, Key::CtrlHome, Key::AltHome},    {Key::Up, Key::CtrlUp, Key::AltUp},
    {Key::PgUp, Key::CtrlPgUp, Key::AltPgUp},    {Key::Left, Key::CtrlLeft, Key::AltLeft},
    {Key::Right, Key::CtrlRight, Key::AltRight}, {Key::End, Key::CtrlEnd, Key::AltEnd},
    {Key::Down, Key::CtrlDown, Key::AltDown},    {Key::PgDn, Key::CtrlPgDn, Key::AltPgDn},
    {Key::Ins, Key::CtrlIns, Key::AltIns},       {Key::Del, Key::CtrlDel, Key::AltDel},
};

// Alt takes precedence over Ctrl, Ctrl over Shift (Shift leaves the cursor keys as they are).
KeyCode Nav(int index, int mods) {
  const NavKey& key = navKeys[index];
  if (mods & AltBit) return key.alt;
  if (mods & CtrlBit) return key.ctrl;
  return key.plain;
}

// Function key n (1 to 12) with modifiers.
KeyCode Function(int n, int mods) {
  if (n == 11 || n == 12) {
    const int i = n - 11;
    if (mods & AltBit) return static_cast<KeyCode>(Key::AltF11 + i * 0x100);
    if (mods & CtrlBit) return static_cast<KeyCode>(Key::CtrlF11 + i * 0x100);
    if (mods & ShiftBit) return static_cast<KeyCode>(Key::ShiftF11 + i * 0x100);
    return static_cast<KeyCode>(Key::F11 + i * 0x100);
  }
  if (mods & AltBit) return Key::AltFunctionKey(n);
  if (mods & CtrlBit) return Key::CtrlFunctionKey(n);
  if (mods & ShiftBit) return Key::ShiftFunctionKey(n);
  return Key::FunctionKey(n);
}

// The PC scan codes of the character keys, for Alt with a character (both cases of a key).
struct AltChar {
  const char* chars;
  uint8_t scan;
};
constexpr AltChar altChars[] = {
    {"1!", 0x78},  {"2@", 0x79}, {"3#", 0x7A}, {"4$", 0x7B}, {"5%", 0x7C},  {"6^", 0x7D},
    {"7&", 0x7E},  {"8*", 0x7F}, {"9(", 0x80}, {"0)", 0x81}, {"-_", 0x82},  {"=+", 0x83},
    {"qQ", 0x10},  {"wW", 0x11}, {"eE", 0x12}, {"rR", 0x13}, {"tT", 0x14},  {"yY", 0x15},
    {"uU", 0x16},  {"iI", 0x17}, {"oO", 0x18}, {"pP", 0x19}, {"[{", 0x1A},  {"]}", 0x1B},
    {"aA", 0x1E},  {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21}, {"gG", 0x22},  {"hH", 0x23},
    {"jJ", 0x24},  {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29},
    {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F},  {"bB", 0x30},
    {"nN", 0x31},  {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
};

// Alt with a printable character; 0 when it has no key code.
KeyCode AltOf(int c) {
  if (c == ' ') return ' ';
  for (const AltChar& alt : altChars) {
    if (c == alt.chars[0] || c == alt.chars[1]) return static_cast<KeyCode>(alt.scan << 8);
  }
  return 0;
}

// A character key with modifiers, as the CSI u and modifyOtherKeys forms report it.
DecodedKey ModifiedChar(int c, int mods, std::size_t length) {
  const bool alt = mods & AltBit;
  const bool ctrl = mods & CtrlBit;
  switch (c) {
    case 9:
      return Got(alt                 ? Key::AltTab
                 : ctrl              ? Key::CtrlTab
                 : (mods & ShiftBit) ? Key::ShiftTab
                                     : Key::Tab,
                 length);
    case 10:
    case 13:
      return Got(alt ? Key::AltEnter : Key::Enter, length);
    case 8:
    case 127:
      return Got(alt ? Key::AltBackspace : Key::Backspace, length);
    case 27:
      return Got(Key::Esc, length);
    default:
      break;
  }
  if (c >= 1 && c < 32) return Got(static_cast<KeyCode>(c), length);
  if (c < 32 || c > 126) return Drop(length);
  if (alt) {
    KeyCode key = AltOf(c);
    return key != 0 ? Got(key, length) : Drop(length);
  }
  if (ctrl) {
    if ((c >= 'A' && c <= '_' && c != '@') || (c >= 'a' && c <= 'z')) {
      return Got(static_cast<KeyCode>(c & 0x1F), length);
    }
    return Drop(length);
  }
  if ((mods & ShiftBit) && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  return Got(static_cast<KeyCode>(c), length);
}

// The numeric parameters of a sequence, in fixed storage: decoding a key asks for no memory,
// so that keys (ESC above all) still come through when memory has run out. Parameters past
// the first MaxParameters are left out.
class ParameterList {
 public:
  static constexpr std::size_t MaxParameters = 16;
  std::size_t size() const { return count_; }
  int operator[](std::size_t i) const { return values_[i]; }
  int back() const { return values_[count_ - 1]; }
  void push_back(int value) {
    if (count_ < MaxParameters) values_[count_++] = value;
  }

 private:
  std::array<int, MaxParameters> values_{};
  std::size_t count_ = 0;
};

// The numeric parameters of a sequence ("1;5" gives 1, 5); an empty one is -1. Sub-parameters
// after ':' are left out. There is always at least one.
ParameterList Parameters(std::string_view text) {
  ParameterList numbers;
  int value = -1;
  bool sub = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 1000000);
    }
  }
  numbers.push_back(value);
  return numbers;
}

// The modifier bits of parameter m; Meta counts as Alt.
int Modifiers(int m) {
  if (m < 2) return 0;
  int mods = (m - 1) & 0x0F;
  if (mods & MetaBit) mods |= AltBit;
  return mods;
}

// ESC [ n ~ : the keys numbered n.
DecodedKey Tilde(const ParameterList& p, int mods, std::size_t length) {
  switch (p[0]) {
    case 1:
    case 7:
      return Got(Nav(NavHome, mods), length);
    case 2:
      return Got(Nav(NavIns, mods), length);
    case 3:
      return Got(Nav(NavDel, mods), length);
    case 4:
    case 8:
      return Got(Nav(NavEnd, mods), length);
    case 5:
      return Got(Nav(NavPgUp, mods), length);
    case 6:
      return Got(Nav(NavPgDn, mods), length);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Got(Function(p[0] - 10, mods), length);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Got(Function(p[0] - 11, mods), length);
    case 23:
    case 24:
      return Got(Function(p[0] - 12, mods), length);
    // The Linux console's Shift-F3 to Shift-F10 (its Shift-F1 and F2 are F11 and F12).
    case 25:
    case 26:
      return Got(Function(p[0] - 22, mods | ShiftBit), length);
    case 28:
    case 29:
      return Got(Function(p[0] - 23, mods | ShiftBit), length);
    case 31:
    case 32:
    case 33:
    case 34:
      return Got(Function(p[0] - 24, mods | ShiftBit), length);
    case 27:  // modifyOtherKeys: ESC [ 27 ; m ; c ~
      if (p.size() >= 3) return ModifiedChar(p[2], mods, length);
      return Drop(length);
    default:
      return Drop(length);
  }
}

// The final bytes CSI and SS3 sequences share: the arrows, Home and End, and F1 to F4, each
// with the modifiers of the sequence; 0 for any other final byte.
KeyCode CursorOrFunction(char f, int mods) {
  switch (f) {
    case 'A':
      return Nav(NavUp, mods);
    case 'B':
      return Nav(NavDown, mods);
    case 'C':
      return Nav(NavRight, mods);
    case 'D':
      return Nav(NavLeft, mods);
    case 'H':
      return Nav(NavHome, mods);
    case 'F':
      return Nav(NavEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Function(f - 'P' + 1, mods);
    default:
      return 0;
  }
}

// ESC [ ... : bytes begins with those two.
DecodedKey DecodeCsi(std::string_view bytes, bool final) {
  const std::size_t size = bytes.size();
  if (size == 2) return final ? Got(AltOf('['), 2) : Wait();
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (bytes[2] == '[') {
    if (size == 3) return final ? Drop(3) : Wait();
    const char c = bytes[3];
    if (c >= 'A' && c <= 'E') return Got(Key::FunctionKey(c - 'A' + 1), 4);
    return c >= 0x40 && c <= 0x7E ? Drop(4) : Drop(3);
  }
  std::size_t i = 2;
  while (i < size && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parameterEnd = i;
  while (i < size && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= size) {
    if (!final && size < KeyDecoder::MaxSequence) return Wait();
    return Drop(size);
  }
  const char f = bytes[i];
  if (f < 0x40 || f > 0x7E) return Drop(i);  // broken off: the odd byte is read on its own
  const std::size_t length = i + 1;
  const std::string_view parameters = bytes.substr(2, parameterEnd - 2);
  if (parameterEnd != i) return Drop(length);  // intermediate bytes: no key uses them
  if (!parameters.empty() && parameters[0] == '<' && (f == 'M' || f == 'm')) {
    const std::optional<MouseEvent> mouse = SgrMouseEvent(parameters.substr(1), f);
    if (!mouse.has_value()) return Drop(length);
    DecodedKey decoded = Got(Key::Mouse, length);
    decoded.mouse = *mouse;
    return decoded;
  }
  if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') return Drop(length);
  const ParameterList p = Parameters(parameters);
  // ESC [ 1 ; m X, and the older ESC [ m X.
  int mods = p.size() >= 2 ? Modifiers(p[1]) : Modifiers(p[0]);
  if (const KeyCode key = CursorOrFunction(f, mods)) return Got(key, length);
  switch (f) {
    case 'a':
      return Got(Key::Up, length);  // Shift with the arrows, rxvt form
    case 'b':
      return Got(Key::Down, length);
    case 'c':
      return Got(Key::Right, length);
    case 'd':
      return Got(Key::Left, length);
    case 'Z':
      return Got(Key::ShiftTab, length);
    case '~':
      return Tilde(p, p.size() >= 2 ? Modifiers(p[1]) : 0, length);
    case 'u':
      return ModifiedChar(p[0], p.size() >= 2 ? Modifiers(p[1]) : 0, length);
    default:
      return Drop(length);
  }
}

// ESC O ... : bytes begins with those two.
DecodedKey DecodeSs3(std::string_view bytes, bool final) {
  const std::size_t size = bytes.size();
  if (size == 2) return final ? Got(AltOf('O'), 2) : Wait();
  std::size_t i = 2;
  while (i < size && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i >= size) {
    if (!final && size < KeyDecoder::MaxSequence) return Wait();
    return Drop(size);
  }
  const char f = bytes[i];
  if (f < 0x40 || f > 0x7E) return Drop(i);
  const std::size_t length = i + 1;
  const ParameterList p = Parameters(bytes.substr(2, i - 2));
  const int mods = Modifiers(p.back());
  constexpr std::string_view keypad = "*+,-./0123456789";  // ESC O j to ESC O y
  if (const KeyCode key = CursorOrFunction(f, mods)) return Got(key, length);
  switch (f) {
    case 'a':
      return Got(Key::CtrlUp, length);  // Ctrl with the arrows, rxvt form
    case 'b':
      return Got(Key::CtrlDown, length);
    case 'c':
      return Got(Key::CtrlRight, length);
    case 'd':
      return Got(Key::CtrlLeft, length);
    case 'M':
      return Got(Key::Enter, length);
    case 'X':
      return Got('=', length);
    default:
      if (f >= 'j' && f <= 'y') return Got(static_cast<KeyCode>(keypad[f - 'j']), length);
      return Drop(length);
  }
}

}  // namespace

std::optional<MouseEvent> SgrMouseEvent(std::string_view parameters, char final) {
  const ParameterList p = Parameters(parameters);
  if (p.size() < 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return std::nullopt;
  // The button code: bits 0-1 the button (3 none), 4, 8 and 16 Shift, Meta and Ctrl, 32 a
  // motion, 64 the wheel (bit 0 then tells down from up).
  constexpr int Motion = 32;
  constexpr int Wheel = 64;
  const int b = p[0];
  MouseEvent event;
  event.x = p[1];
  event.y = p[2];
  if (b & Wheel) {
    if (final == 'm') return std::nullopt;
    event.action = (b & 1) ? MouseAction::WheelDown : MouseAction::WheelUp;
    return event;
  }
  constexpr MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                     MouseButton::None};
  event.button = buttons[b & 3];
  if (final == 'm') {
    event.action = MouseAction::Release;
  } else if (b & Motion) {
    if (event.button == MouseButton::None) return std::nullopt;
    event.action = MouseAction::Drag;
  } else {
    event.action = MouseAction::Press;
  }
  return event;
}

void KeyDecoder::AddSequence(std::string_view bytes, KeyCode key) {
  if (bytes.size() < 2 || bytes[0] != EscByte || bytes.size() > MaxSequence || key == 0) return;
  auto same = std::find_if(sequences_.begin(), sequences_.end(),
                           [&](const auto& entry) { return entry.first == bytes; });
  if (same != sequences_.end()) {
    same->second = key;
    return;
  }
  auto place = std::find_if(sequences_.begin(), sequences_.end(),
                            [&](const auto& entry) { return entry.first.size() < bytes.size(); });
  sequences_.insert(place, {std::string(bytes), key});
}

DecodedKey KeyDecoder::Decode(std::string_view bytes, bool final) const {
  if (bytes.empty()) return Wait();
  if (bytes[0] == EscByte) return DecodeEscape(bytes, final);
  return DecodeText(bytes, final);
}

std::vector<KeyCode> KeyDecoder::DecodeAll(std::string_view bytes) const {
  std::vector<KeyCode> keys;
  while (!bytes.empty()) {
    const DecodedKey decoded = Decode(bytes, true);
    if (decoded.status == Status::Key) keys.push_back(decoded.key);
    bytes.remove_prefix(std::max<std::size_t>(decoded.length, 1));
  }
  return keys;
}

DecodedKey KeyDecoder::DecodeEscape(std::string_view bytes, bool final) const {
  // The terminal description's own sequences first: wait while the bytes may still grow
  // into one of them, then take the longest that matches.
  if (!final && bytes.size() < MaxSequence) {
    for (const auto& [sequence, key] : sequences_) {
      if (sequence.size() > bytes.size() && sequence.compare(0, bytes.size(), bytes) == 0) {
        return Wait();
      }
    }
  }
  for (const auto& [sequence, key] : sequences_) {
    if (bytes.substr(0, sequence.size()) == sequence) return Got(key, sequence.size());
  }
  if (bytes.size() == 1) return final ? Got(Key::Esc, 1) : Wait();
  const unsigned char next = static_cast<unsigned char>(bytes[1]);
  if (next == '[') return DecodeCsi(bytes, final);
  if (next == 'O') return DecodeSs3(bytes, final);
  if (next >= 0x20 && next <= 0x7E) {
    const KeyCode key = AltOf(next);
    return key != 0 ? Got(key, 2) : Drop(2);
  }
  switch (next) {
    case 8:
    case 127:
      return Got(Key::AltBackspace, 2);
    case 10:
    case 13:
      return Got(Key::AltEnter, 2);
    case 9:
      return Got(Key::AltTab, 2);
    default:  // ESC ESC and ESC before any other byte: the ESC key, then that byte
      return Got(Key::Esc, 1);
  }
}

DecodedKey KeyDecoder::DecodeText(std::string_view bytes, bool final) const {
  const unsigned char b = static_cast<unsigned char>(bytes[0]);
  switch (b) {
    case 0:
      return Got(0x0300, 1);  // Ctrl-@ (Ctrl-2)
    case 8:
    case 127:
      return Got(Key::Backspace, 1);
    case 10:
    case 13:
      return Got(Key::Enter, 1);
    default:
      break;
  }
  if (b < 0x80) return Got(b, 1);
  if (!utf8_) {
    const int byte = Cp437OfCodePoint(b);  // the byte as a Latin-1 character
    return byte >= 128 ? Got(static_cast<KeyCode>(byte), 1) : Drop(1);
  }
  std::size_t length;
  char32_t codePoint;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    codePoint = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    codePoint = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    codePoint = b & 0x07;
  } else {
    return Drop(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return final ? Drop(bytes.size()) : Wait();
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Continuation bytes; the second byte's range also rules out overlong forms, surrogates
    // and code points past 10FFFFh.
    unsigned char low = 0x80, high = 0xBF;
    if (i == 1) {
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    if (c < low || c > high) return Drop(i);
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  const int byte = Cp437OfCodePoint(codePoint);
  return byte >= 128 ? Got(static_cast<KeyCode>(byte), length) : Drop(length);
}

}  // namespace quorex
