// Key codes: every key press reaches the program as one 16-bit code. A key that produces a
// character gives its character code (1 to 255, high byte 0); an extended key gives its PC
// scan code times 256 (low byte 0). The constants below name the codes the program acts on
// and the other extended keys the terminal decoder can produce.
#pragma once

#include <cstdint>

namespace quorex {

using KeyCode = uint16_t;

namespace Key {

// Character keys.
inline constexpr KeyCode CtrlC = 0x0003;
inline constexpr KeyCode CtrlF = 0x0006;
inline constexpr KeyCode Backspace = 0x0008;
inline constexpr KeyCode Tab = 0x0009;
inline constexpr KeyCode Enter = 0x000D;
inline constexpr KeyCode CtrlN = 0x000E;
inline constexpr KeyCode CtrlY = 0x0019;
inline constexpr KeyCode CtrlZ = 0x001A;
inline constexpr KeyCode Esc = 0x001B;

// Extended keys the program acts on.
inline constexpr KeyCode ShiftTab = 0x0F00;
inline constexpr KeyCode AltX = 0x2D00;
inline constexpr KeyCode AltC = 0x2E00;
inline constexpr KeyCode F1 = 0x3B00;
inline constexpr KeyCode F2 = 0x3C00;
inline constexpr KeyCode F3 = 0x3D00;
inline constexpr KeyCode F4 = 0x3E00;
inline constexpr KeyCode F5 = 0x3F00;
inline constexpr KeyCode F6 = 0x4000;
inline constexpr KeyCode F7 = 0x4100;
inline constexpr KeyCode F8 = 0x4200;
inline constexpr KeyCode F9 = 0x4300;
inline constexpr KeyCode F10 = 0x4400;
inline constexpr KeyCode Home = 0x4700;
inline constexpr KeyCode Up = 0x4800;
inline constexpr KeyCode PgUp = 0x4900;
inline constexpr KeyCode Left = 0x4B00;
inline constexpr KeyCode Right = 0x4D00;
inline constexpr KeyCode End = 0x4F00;
inline constexpr KeyCode Down = 0x5000;
inline constexpr KeyCode PgDn = 0x5100;
inline constexpr KeyCode Ins = 0x5200;
inline constexpr KeyCode Del = 0x5300;
inline constexpr KeyCode AltF2 = 0x6900;
inline constexpr KeyCode AltF3 = 0x6A00;
inline constexpr KeyCode CtrlLeft = 0x7300;
inline constexpr KeyCode CtrlRight = 0x7400;

// Other extended keys: function keys with Shift, Ctrl and Alt (n = 1..10 is Base + (n-1)*256),
// F11/F12 and their modified forms, the cursor block with Ctrl and Alt, Alt with Backspace,
// Enter and Tab.
inline constexpr KeyCode ShiftF1 = 0x5400;
inline constexpr KeyCode CtrlF1 = 0x5E00;
inline constexpr KeyCode AltF1 = 0x6800;
inline constexpr KeyCode F11 = 0x8500;
inline constexpr KeyCode F12 = 0x8600;
inline constexpr KeyCode ShiftF11 = 0x8700;
inline constexpr KeyCode ShiftF12 = 0x8800;
inline constexpr KeyCode CtrlF11 = 0x8900;
inline constexpr KeyCode CtrlF12 = 0x8A00;
inline constexpr KeyCode AltF11 = 0x8B00;
inline constexpr KeyCode AltF12 = 0x8C00;
inline constexpr KeyCode CtrlHome = 0x7700;
inline constexpr KeyCode CtrlUp = 0x8D00;
inline constexpr KeyCode CtrlPgUp = 0x8400;
inline constexpr KeyCode CtrlEnd = 0x7500;
inline constexpr KeyCode CtrlDown = 0x9100;
inline constexpr KeyCode CtrlPgDn = 0x7600;
inline constexpr KeyCode CtrlIns = 0x9200;
inline constexpr KeyCode CtrlDel = 0x9300;
inline constexpr KeyCode CtrlTab = 0x9400;
inline constexpr KeyCode AltHome = 0x9700;
inline constexpr KeyCode AltUp = 0x9800;
inline constexpr KeyCode AltPgUp = 0x9900;
inline constexpr KeyCode AltLeft = 0x9B00;
inline constexpr KeyCode AltRight = 0x9D00;
inline constexpr KeyCode AltEnd = 0x9F00;
inline constexpr KeyCode AltDown = 0xA000;
inline constexpr KeyCode AltPgDn = 0xA100;
inline constexpr KeyCode AltIns = 0xA200;
inline constexpr KeyCode AltDel = 0xA300;
inline constexpr KeyCode AltTab = 0xA500;
inline constexpr KeyCode AltBackspace = 0x0E00;
inline constexpr KeyCode AltEnter = 0x1C00;

// Events that are no key press, for codes no PC key has. A backend gives Mouse for a mouse
// report (its event: Terminal::LastMouse) and Paste for a bracketed paste (its text:
// Terminal::TakePaste).
inline constexpr KeyCode Mouse = 0xFD00;
inline constexpr KeyCode Paste = 0xFE00;

// The function key Fn (n = 1..10) and its modified forms.
constexpr KeyCode FunctionKey(int n) { return static_cast<KeyCode>(F1 + (n - 1) * 0x100); }
constexpr KeyCode ShiftFunctionKey(int n) {
  return static_cast<KeyCode>(ShiftF1 + (n - 1) * 0x100);
}
constexpr KeyCode CtrlFunctionKey(int n) { return static_cast<KeyCode>(CtrlF1 + (n - 1) * 0x100); }
constexpr KeyCode AltFunctionKey(int n) { return static_cast<KeyCode>(AltF1 + (n - 1) * 0x100); }

}  // namespace Key

// A mouse report: what happened and at which screen cell (columns and rows from 1).
enum class MouseAction : uint8_t {
  Press,      // a button went down
  Drag,       // the pointer moved with a button held
  Release,    // the button came up
  WheelUp,
  WheelDown,
};
enum class MouseButton : uint8_t { Left, Middle, Right, None };
struct MouseEvent {
  MouseAction action = MouseAction::Release;
  MouseButton button = MouseButton::None;
  int x = 0;
  int y = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

}  // namespace quorex
