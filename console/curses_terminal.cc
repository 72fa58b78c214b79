#include "console/curses_terminal.h"

namespace quorex {

struct CursesTerminal::Impl {};

std::unique_ptr<CursesTerminal> CursesTerminal::Open(int, int, const char*, bool) {
  return nullptr;
}
CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CursesTerminal::~CursesTerminal() = default;
TerminalSize CursesTerminal::Size() const { return {}; }
ColourMode CursesTerminal::colourMode() const { return ColourMode::Colour; }
void CursesTerminal::Present(const VirtualScreen&) {}
std::optional<KeyCode> CursesTerminal::ReadKey() { return std::nullopt; }
bool CursesTerminal::KeyWaiting() { return false; }
void CursesTerminal::Bell() {}
void CursesTerminal::Restore() {}
void CursesTerminal::SetSize(TerminalSize) {}

std::unique_ptr<Terminal> OpenCursesTerminal() { return nullptr; }

}  // namespace quorex
