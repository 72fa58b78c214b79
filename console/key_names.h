// Readable names for key codes ("F1", "Alt-X", "Ctrl-Left", "a"), used by tests to state key
// codes and decoder results in words.
#pragma once

#include <string>
#include <string_view>

#include "console/keys.h"

namespace quorex {

// The name of a key code: the named keys by their name, Ctrl with a letter for 1-26 (other
// than Backspace, Tab and Enter), a printable character as itself, anything else as four
// hexadecimal digits and "h" ("0300h").
std::string KeyName(KeyCode key);

// The key code of a name made by KeyName; 0 for a name that is not one.
KeyCode KeyOfName(std::string_view name);

}  // namespace quorex
