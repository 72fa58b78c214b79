// A progress line on standard error, for jobs long enough to need one: shown only when
// standard error is a terminal, first after the job has run 250 ms, then at most every
// 100 ms, and wiped when the Progress goes.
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

 private:
  using Clock = std::chrono::steady_clock;

  std::string what_;
  bool terminal_ = false;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace quorex
