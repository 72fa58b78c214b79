// Clock: milliseconds of a monotonic clock, from any start. The console's context holds the
// clock the program times its work with (how long a command has worked between two key reads,
// console/keyboard.h): the program hands in the system's steady clock, a screen test the
// scripted terminal's own, which moves only when the script says so.
#pragma once

#include <cstdint>

namespace quorex {

class Clock {
 public:
  virtual ~Clock() = default;
  // The time now; never less than at the call before.
  virtual int64_t Milliseconds() = 0;
};

// The system's steady clock. It holds no state and lives as long as the program.
Clock& SteadyClock();

}  // namespace quorex
