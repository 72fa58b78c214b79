/*
 * Turns key codes into text and back through one table of named keys, scanned in order. KeyName
 * tries the table first, then Ctrl with a letter, then a printable character, and falls back to
 * hexadecimal digits and an h. KeyOfName reads those same forms back, so a change to how one
 * function writes or reads a form has to be matched in the other.
 */
#include "console/key_names.h"

#include <cstdio>

namespace quorex {

namespace {

// An entry serves both directions: a code or a name listed twice would resolve to its first entry,
// and the later one would no longer round-trip.
struct NamedKey {
  KeyCode key;
  const char* name;
};

// The named keys, by code.
constexpr NamedKey namedKeys[] = {
    {0x0008, "Backspace"},
    {0x0009, "Tab"},
    {0x000D, "Enter"},
    {0x001B, "Esc"},

    {0x0E00, "Alt-Backspace"},
    {0x0F00, "Shift-Tab"},
    {0x1000, "Alt-Q"},
    {0x1100, "Alt-W"},
    {0x1200, "Alt-E"},
    {0x1300, "Alt-R"},
    {0x1400, "Alt-T"},
    {0x1500, "Alt-Y"},
    {0x1600, "Alt-U"},
    {0x1700, "Alt-I"},
    {0x1800, "Alt-O"},
    {0x1900, "Alt-P"},
    {0x1A00, "Alt-["},
    {0x1B00, "Alt-]"},
    {0x1C00, "Alt-Enter"},
    {0x1E00, "Alt-A"},
    {0x1F00, "Alt-S"},
    {0x2000, "Alt-D"},
    {0x2100, "Alt-F"},
    {0x2200, "Alt-G"},
    {0x2300, "Alt-H"},
    {0x2400, "Alt-J"},
    {0x2500, "Alt-K"},
    {0x2600, "Alt-L"},
    {0x2700, "Alt-;"},
    {0x2800, "Alt-'"},
    {0x2900, "Alt-`"},
    {0x2B00, "Alt-\\"},
    {0x2C00, "Alt-Z"},
    {0x2D00, "Alt-X"},
    {0x2E00, "Alt-C"},
    {0x2F00, "Alt-V"},
    {0x3000, "Alt-B"},
    {0x3100, "Alt-N"},
    {0x3200, "Alt-M"},
    {0x3300, "Alt-,"},
    {0x3400, "Alt-."},
    {0x3500, "Alt-/"},
    {0x3B00, "F1"},
    {0x3C00, "F2"},
    {0x3D00, "F3"},
    {0x3E00, "F4"},
    {0x3F00, "F5"},
    {0x4000, "F6"},
    {0x4100, "F7"},
    {0x4200, "F8"},
    {0x4300, "F9"},
    {0x4400, "F10"},
    {0x4700, "Home"},
    {0x4800, "Up"},
    {0x4900, "PgUp"},
    {0x4B00, "Left"},
    {0x4D00, "Right"},
    {0x4F00, "End"},
    {0x5000, "Down"},
    {0x5100, "PgDn"},
    {0x5200, "Ins"},
    {0x5300, "Del"},
    {0x5400, "Shift-F1"},
    {0x5500, "Shift-F2"},
    {0x5600, "Shift-F3"},
    {0x5700, "Shift-F4"},
    {0x5800, "Shift-F5"},
    {0x5900, "Shift-F6"},
    {0x5A00, "Shift-F7"},
    {0x5B00, "Shift-F8"},
    {0x5C00, "Shift-F9"},
    {0x5D00, "Shift-F10"},
    {0x5E00, "Ctrl-F1"},
    {0x5F00, "Ctrl-F2"},
    {0x6000, "Ctrl-F3"},
    {0x6100, "Ctrl-F4"},
    {0x6200, "Ctrl-F5"},
    {0x6300, "Ctrl-F6"},
    {0x6400, "Ctrl-F7"},
    {0x6500, "Ctrl-F8"},
    {0x6600, "Ctrl-F9"},
    {0x6700, "Ctrl-F10"},
    {0x6800, "Alt-F1"},
    {0x6900, "Alt-F2"},
    {0x6A00, "Alt-F3"},
    {0x6B00, "Alt-F4"},
    {0x6C00, "Alt-F5"},
    {0x6D00, "Alt-F6"},
    {0x6E00, "Alt-F7"},
    {0x6F00, "Alt-F8"},
    {0x7000, "Alt-F9"},
    {0x7100, "Alt-F10"},
    {0x7300, "Ctrl-Left"},
    {0x7400, "Ctrl-Right"},
    {0x7500, "Ctrl-End"},
    {0x7600, "Ctrl-PgDn"},
    {0x7700, "Ctrl-Home"},
    {0x7800, "Alt-1"},
    {0x7900, "Alt-2"},
    {0x7A00, "Alt-3"},
    {0x7B00, "Alt-4"},
    {0x7C00, "Alt-5"},
    {0x7D00, "Alt-6"},
    {0x7E00, "Alt-7"},
    {0x7F00, "Alt-8"},
    {0x8000, "Alt-9"},
    {0x8100, "Alt-0"},
    {0x8200, "Alt--"},
    {0x8300, "Alt-="},
    {0x8400, "Ctrl-PgUp"},
    {0x8500, "F11"},
    {0x8600, "F12"},
    {0x8700, "Shift-F11"},
    {0x8800, "Shift-F12"},
    {0x8900, "Ctrl-F11"},
    {0x8A00, "Ctrl-F12"},
    {0x8B00, "Alt-F11"},
    {0x8C00, "Alt-F12"},
    {0x8D00, "Ctrl-Up"},
    {0x9100, "Ctrl-Down"},
    {0x9200, "Ctrl-Ins"},
    {0x9300, "Ctrl-Del"},
    {0x9400, "Ctrl-Tab"},
    {0x9700, "Alt-Home"},
    {0x9800, "Alt-Up"},
    {0x9900, "Alt-PgUp"},
    {0x9B00, "Alt-Left"},
    {0x9D00, "Alt-Right"},
    {0x9F00, "Alt-End"},
    {0xA000, "Alt-Down"},
    {0xA100, "Alt-PgDn"},
    {0xA200, "Alt-Ins"},
    {0xA300, "Alt-Del"},
    {0xA500, "Alt-Tab"},
    {0xFD00, "Mouse"},
    {0xFE00, "Paste"},
};

}  // namespace

std::string KeyName(KeyCode key) {
  for (const NamedKey& named : namedKeys) {
    if (named.key == key) return named.name;
  }
  // Codes 8, 9 and 13 have already returned as Backspace, Tab and Enter, so the table has to be
  // searched before this range. Code 3 gives 'A' + 3 - 1, which is 'C', hence Ctrl-C.
  if (key >= 1 && key <= 26) return std::string("Ctrl-") + static_cast<char>('A' + key - 1);
  if (key >= 0x20 && key <= 0x7E) return std::string(1, static_cast<char>(key));
  // Four digits, the h and the terminating null take 6 of the 8 bytes. Zero padding keeps the text
  // at five characters, the length by which KeyOfName recognises this form.
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(key));
  return text;
}

KeyCode KeyOfName(std::string_view name) {
  for (const NamedKey& named : namedKeys) {
    if (name == named.name) return named.key;
  }
  // Bytes above 0x7E are refused whether char is signed or not: as negative values they fail the
  // lower bound, otherwise the upper one.
  if (name.size() == 1 && name[0] >= 0x20 && name[0] <= 0x7E) return static_cast<uint8_t>(name[0]);
  // Ctrl-H gives 'H' - 'A' + 1 = 8, the code that KeyName writes as Backspace, so this form takes
  // letters KeyName does not produce.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z') {
    return static_cast<KeyCode>(name[5] - 'A' + 1);
  }
  if (name.size() == 5 && name[4] == 'h') {
    unsigned value = 0;
    for (char c : name.substr(0, 4)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return 0;
      // The most significant digit comes first: 0300 runs through 0, 3, 48 and 768, which is
      // 0x0300. Four digits reach 0xFFFF at most.
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<KeyCode>(value);
  }
  return 0;
}

}  // namespace quorex
