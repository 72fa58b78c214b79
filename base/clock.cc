/*
 * Milliseconds are the steady clock's time since its epoch, cut to whole units; callers share one
 * object, constructed on the first SteadyClock call.
 */
#include "base/clock.h"

#include <chrono>

namespace quorex {

namespace {

class SystemSteadyClock final : public Clock {
 public:
  int64_t Milliseconds() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  }
};

}  // namespace

Clock& SteadyClock() {
  static SystemSteadyClock clock;
  return clock;
}

}  // namespace quorex
