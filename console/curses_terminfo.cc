/*
 * Loads a terminal type's terminfo entry through curses' global current terminal, copies what it
 * needs into a Terminfo, then frees the curses description. The name tables drive the loading
 * loops, and a name's position is the enum value its result is stored under. Later lookups read
 * those copies; the two parameter functions still call curses, but only to format a string they
 * are given.
 */
#include "console/curses_terminfo.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <algorithm>
#include <iterator>
// The description's names that are also ordinary words here.
#undef columns
#undef lines

namespace quorex {

namespace {

// The terminfo names, in the order of the enums.
constexpr const char* capabilityNames[] = {
    "cup", "cuf", "sgr0",  "bold",  "blink", "rev", "setaf", "setab", "civis", "cnorm", "cvvis",
    "Ss",  "Se",  "smcup", "rmcup", "clear", "bel", "csr",   "ind",   "indn",  "ri",    "rin",
};
constexpr const char* flagNames[] = {"am", "xenl"};
constexpr const char* numberNames[] = {"colors", "lines", "cols"};
// These catch a missing or extra name, not two names swapped; the order is checked only by the
// tests.
static_assert(std::size(capabilityNames) == static_cast<std::size_t>(Capability::Count));
static_assert(std::size(flagNames) == static_cast<std::size_t>(TerminfoFlag::Count));
static_assert(std::size(numberNames) == static_cast<std::size_t>(TerminfoNumber::Count));

// Key sequences of the description, for the decoder.
struct KeyCapability {
  const char* name;
  KeyCode key;
};
constexpr KeyCapability keyCapabilities[] = {
    {"kcuu1", Key::Up},   {"kcud1", Key::Down}, {"kcub1", Key::Left},    {"kcuf1", Key::Right},
    {"khome", Key::Home}, {"kend", Key::End},   {"kpp", Key::PgUp},      {"knp", Key::PgDn},
    {"kich1", Key::Ins},  {"kdch1", Key::Del},  {"kcbt", Key::ShiftTab}, {"kent", Key::Enter},
    {"kf1", Key::F1},     {"kf2", Key::F2},     {"kf3", Key::F3},        {"kf4", Key::F4},
    {"kf5", Key::F5},     {"kf6", Key::F6},     {"kf7", Key::F7},        {"kf8", Key::F8},
    {"kf9", Key::F9},     {"kf10", Key::F10},   {"kf11", Key::F11},      {"kf12", Key::F12},
};

// A string capability of the current description without its padding marks, or empty when
// the terminal lacks it.
std::string StringCapability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr returns null for an absent capability and -1 cast to a pointer for a name that is not
  // a string capability; neither may be read as text.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text = value;
  // Each pass erases one mark and searches again from the start. For "\033[1m$<2>", at is 4 and
  // end is 7, so four characters go and "\033[1m" is left. A mark with no closing '>' ends the
  // loop and stays in the text.
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

}  // namespace

std::optional<Terminfo> Terminfo::Load(const char* type, int fd) {
  int error = 0;
  // With an error pointer given, setupterm returns on failure; with a null one it would print a
  // message and exit the program.
  if (setupterm(type, fd, &error) != OK) return std::nullopt;
  TERMINAL* description = cur_term;
  Terminfo terminfo;
  for (std::size_t i = 0; i < std::size(capabilityNames); ++i) {
    terminfo.strings_[i] = StringCapability(capabilityNames[i]);
  }
  for (std::size_t i = 0; i < std::size(flagNames); ++i) {
    // tigetflag gives -1 for a name that is not a boolean capability, so a plain test for non-zero
    // would read that as set.
    terminfo.flags_[i] = tigetflag(flagNames[i]) > 0;
  }
  for (std::size_t i = 0; i < std::size(numberNames); ++i) {
    // Absent numbers come back negative and are stored as 0.
    terminfo.numbers_[i] = std::max(tigetnum(numberNames[i]), 0);
  }
  for (const KeyCapability& entry : keyCapabilities) {
    std::string sequence = StringCapability(entry.name);
    if (!sequence.empty()) terminfo.keys_.push_back({std::move(sequence), entry.key});
  }
  // Freed only after the last lookup, since the tigetstr, tigetflag and tigetnum calls above all
  // read the current description.
  del_curterm(description);
  return terminfo;
}

int Terminfo::colourCount() const {
  if ((*this)[Capability::SetForeground].empty() || (*this)[Capability::SetBackground].empty()) {
    return 0;
  }
  return number(TerminfoNumber::Colours);
}

std::string_view ParametersView(const std::string& capability, int a, int b) {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), a, b);
  return text != nullptr ? std::string_view(text) : std::string_view();
}

std::string WithParameters(const std::string& capability, int a, int b) {
  if (capability.empty()) return {};
  // Copied at once, because tiparm's buffer is reused by its next call.
  const char* text = tiparm(capability.c_str(), a, b);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace quorex
