/*
 * Redraws one line of standard error in place: each update returns to the line's start, prints the
 * new figure and erases what a longer text left behind. The constructor registers the object in a
 * file-wide pointer, through which WipeProgress reaches it.
 */
#include "tool/progress.h"

#include <unistd.h>

#include <cstdio>

namespace quorex {
namespace {

constexpr auto FirstShown = std::chrono::milliseconds(250);
constexpr auto Interval = std::chrono::milliseconds(100);

void WriteError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// The Progress that lives now.
Progress* active = nullptr;

}  // namespace

Progress::Progress(std::string_view what)
    : what_(what), terminal_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {
  active = this;
}

Progress::~Progress() {
  Wipe();
  // A Progress made later may have taken the pointer over; it stays registered.
  if (active == this) active = nullptr;
}

void Progress::Wipe() {
  if (shown_) WriteError("\r\033[K");
  shown_ = false;
}

void WipeProgress() {
  if (active != nullptr) active->Wipe();
}

void Progress::Update(uint64_t done, uint64_t total) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // After a Wipe shown_ is false, so the next call redraws without waiting out the interval.
  if (now - start_ < FirstShown || (shown_ && now - last_ < Interval)) return;
  last_ = now;
  shown_ = true;
  const std::string figure =
      total == 0 ? std::to_string(done) : std::to_string(done * 100 / total) + "%";
  WriteError("\rquorex-tool: " + what_ + " " + figure + "...\033[K");
}

}  // namespace quorex
