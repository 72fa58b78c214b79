// Reading keys: the key code of the next key, waiting for one key out of a set, emptying the
// keyboard buffer, and the keyboard start-up. Ending the program is in console/program_end.h.
//
// Keys come from the active terminal backend (console/terminal.h). Before every blocking read
// the virtual screen is presented, so what the user sees is up to date when a key is awaited.
// A terminal resize noticed while waiting is handled there too (console/screen.h,
// SetResizeHandler), never inside a signal handler.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/keys.h"

namespace quorex {

// Waits for a key and returns its code. Presents the screen first. With the scripted test
// terminal, running out of keys throws quorex::ScriptEnded (console/scripted_terminal.h).
KeyCode GetKey();

// GetKey, with codes 32 to 126 turned to upper case (a-z become A-Z); other codes unchanged.
KeyCode GetKeyUpper();

// Repeats GetKeyUpper until the code is 27 (ESC) or the code's low byte is one of the
// characters of `set`; returns that low byte (27 for ESC). Extended keys have low byte 0 and
// are skipped unless the set holds a 0 byte.
uint8_t WaitForKeyIn(std::string_view set);

// True when a key is waiting to be read (typed ahead); never blocks.
bool KeyPressed();

// Reads and discards keys while one is waiting; returns at once when none is.
void FlushKeys();

// The keyboard-and-utilities start-up: installs the quiet allocation-failure handler and the
// end-of-program hook that prints the fatal message. Runs once, before the terminal is opened.
void InitKeyboard();

}  // namespace quorex
