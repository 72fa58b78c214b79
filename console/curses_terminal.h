// The curses backend: the one place that talks to a real terminal. It takes the terminal's
// control sequences from its terminfo description (console/curses_terminfo.h), presents the
// virtual screen by sending only the cells changed since the last present
// (console/curses_painter.h), reads the raw input bytes itself and turns them into key codes
// with the key decoder, follows size changes (SIGWINCH) and puts the terminal back on every
// way out: Restore, normal end, and the terminating and crash signals
// (console/curses_modes.h).
//
// Curses is included only by curses_terminfo.cc; no backend header exposes a curses type.
// The program creates the backend in app/main.cc and hands it to the console.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "console/terminal.h"

namespace quorex {

class CursesTerminal : public Terminal {
 public:
  // Opens a terminal of type `termName` (nullptr: $TERM) reading from the descriptor inFd and
  // writing to outFd (both stay open and owned by the caller). `programTerminal` also installs the
  // signal handlers that restore the terminal on SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash
  // signals, and follows SIGWINCH; only one such terminal may be open at a time. The terminal
  // is asked for bracketed paste and, unless QUOREX_MOUSE is "off", "no" or "0", for SGR mouse
  // reports of clicks, drags and the wheel (a program terminal only); both are switched off
  // again whenever the terminal is put back. Gives nullptr when
  // the descriptors are not usable or the terminal type is unknown.
  static std::unique_ptr<CursesTerminal> Open(int inFd, int outFd, const char* termName,
                                              bool programTerminal);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  TerminalSize Size() const override;
  ColourMode colourMode() const override;
  void Present(const VirtualScreen& screen) override;
  std::optional<KeyCode> ReadKey() override;
  bool KeyWaiting() override;
  void Bell() override;
  void Restore() override;
  MouseEvent LastMouse() const override;
  std::string TakePaste() override;
  void SetClipboard(std::string_view text) override;

  // Bytes sent to the terminal so far.
  std::size_t bytesWritten() const;

  struct Impl;

 private:
  explicit CursesTerminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The program's terminal: standard input and output with $TERM. When standard input is no
// terminal (the data piped in have been read), the controlling terminal /dev/tty takes its
// place as standard input first. Gives nullptr when there is no terminal to read or write or
// the terminal type is unknown.
std::unique_ptr<Terminal> OpenCursesTerminal();

}  // namespace quorex
