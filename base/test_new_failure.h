// Failing the program's operator new on demand: for tests only. A test binary that links
// quorex_new_failure gets a replacement operator new (base/test_new_failure.cc) that throws
// std::bad_alloc at the n-th call from now while a NewFailureScope lives; without that target
// the scope counts nothing and fails nothing.
//
//   NewFailureScope failing;
//   failing.FailCall(3);   // the third operator new from now throws
//   ...                    // run the code under test
//   failing.failures();    // 1 when the third call came
//
// Test machinery that must not be failed (the scripted terminal's records, the checks after a
// run) holds a NewFailurePause meanwhile.
#pragma once

#include <cstddef>

namespace quorex {

struct NewFailureControl {
  bool active = false;
  std::size_t countdown = 0;  // the call that throws when it reaches 1; 0 = none
  bool all = false;           // every call throws
  int paused = 0;             // calls made while paused are neither counted nor failed
  std::size_t calls = 0;
  std::size_t failures = 0;

  // Counts a call and tells whether it is to fail.
  bool ShouldFail() {
    if (!active || paused > 0) return false;
    ++calls;
    if (all || (countdown != 0 && --countdown == 0)) {
      ++failures;
      return true;
    }
    return false;
  }
};

inline NewFailureControl newFailureControl;

class NewFailureScope {
 public:
  NewFailureScope() { newFailureControl = NewFailureControl{.active = true}; }
  ~NewFailureScope() { newFailureControl = NewFailureControl{}; }
  NewFailureScope(const NewFailureScope&) = delete;
  NewFailureScope& operator=(const NewFailureScope&) = delete;

  // The n-th call from now throws (1 = the next); 0 turns this off.
  void FailCall(std::size_t n) { newFailureControl.countdown = n; }
  // Every call from now throws.
  void FailAll() { newFailureControl.all = true; }
  // Calls counted since the scope began, and those that threw.
  std::size_t calls() const { return newFailureControl.calls; }
  std::size_t failures() const { return newFailureControl.failures; }
};

// While it lives, operator new serves every call.
class NewFailurePause {
 public:
  NewFailurePause() { ++newFailureControl.paused; }
  ~NewFailurePause() { --newFailureControl.paused; }
  NewFailurePause(const NewFailurePause&) = delete;
  NewFailurePause& operator=(const NewFailurePause&) = delete;
};

}  // namespace quorex
