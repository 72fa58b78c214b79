// The terminal backend interface: what the console needs from a real or scripted terminal.
// A backend presents the virtual screen, delivers decoded key codes, rings the bell and
// reports its size and colour abilities. The active backend is the installed console
// context's (console/console_context.h), handed to it when it is made: the program creates the
// curses backend in app/main.cc, tests hand in a scripted one (console/test_console.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/virtual_screen.h"

namespace quorex {

// How the terminal can show attributes.
enum class ColourMode : uint8_t {
  Monochrome,     // no colours: bold, reverse and blink only
  BlackAndWhite,  // colours available but not wanted (NO_COLOR is set)
  Colour,         // 8 or 16 colours
};

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The terminal's current size in character cells.
  virtual TerminalSize Size() const = 0;
  virtual ColourMode colourMode() const = 0;

  // Brings the terminal up to date with the screen: only cells changed since the last
  // present are sent, then the cursor position and shape.
  virtual void Present(const VirtualScreen& screen) = 0;

  // Waits for the next key. Gives no value when the terminal changed its size while waiting
  // (the caller asks Size() again and redraws).
  virtual std::optional<KeyCode> ReadKey() = 0;

  // True when a key can be read without waiting.
  virtual bool KeyWaiting() = 0;

  // Rings the terminal bell without waiting.
  virtual void Bell() = 0;

  // The event of the last Key::Mouse that ReadKey gave.
  virtual MouseEvent LastMouse() const { return {}; }
  // The text of the last Key::Paste that ReadKey gave, as the terminal sent it (UTF-8 from a
  // UTF-8 terminal); empty once taken.
  virtual std::string TakePaste() { return {}; }
  // Asks the terminal to put `text` (UTF-8) on the system clipboard (the OSC 52 sequence);
  // a terminal that ignores the request loses nothing.
  virtual void SetClipboard(std::string_view text) { (void)text; }
  // Puts the terminal back as it was found (normal screen, cursor shown, modes restored).
  // Safe to call more than once; later presents are ignored.
  virtual void Restore() = 0;
};

// The active backend: the installed console context's, or nullptr when none is installed.
Terminal* ActiveTerminal();

}  // namespace quorex
