// A progress line on standard error, for jobs long enough to need one: shown only when
// standard error is a terminal, first after the job has run 250 ms, then at most every
// 100 ms, and wiped when the Progress goes. One Progress is shown at a time; a message
// printed meanwhile wipes it first (WipeProgress), so that the message stays readable.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorex {

class Progress {
 public:
  // `what` names the job ("Writing CSV").
  explicit Progress(std::string_view what);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The job has done `done` of `total` (any unit): shown as a percentage, or as the count
  // `done` itself when total is 0 (the total is not known).
  void Update(uint64_t done, uint64_t total);
  // Wipes the line when it is shown; the next Update shows it again.
  void Wipe();

 private:
  using Clock = std::chrono::steady_clock;

  std::string what_;
  bool terminal_ = false;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// Wipes the line of the Progress that lives now, if any: called before a message goes to
// standard error.
void WipeProgress();

}  // namespace quorex
