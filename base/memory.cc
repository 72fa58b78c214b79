#include "base/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quorex {
namespace {

AllocFailHandler currentHandler = nullptr;

// Test control of the failure path; all zero outside an AllocFailureScope.
struct FailureControl {
  bool active = false;
  std::size_t countdown = 0;  // fail when it reaches 1; 0 = off
  bool budgetOn = false;
  std::size_t budget = 0;  // bytes still grantable
  std::size_t requests = 0;
  std::size_t failures = 0;
};
FailureControl control;

bool ShouldFail(std::size_t size) {
  if (!control.active) return false;
  ++control.requests;
  if (control.countdown != 0) {
    if (--control.countdown == 0) return true;
  }
  if (control.budgetOn) {
    if (size > control.budget) return true;
    control.budget -= size;
  }
  return false;
}

}  // namespace

AllocFailHandler SetAllocFailHandler(AllocFailHandler handler) {
  AllocFailHandler old = currentHandler;
  currentHandler = handler;
  return old;
}

void* Allocate(std::size_t size) noexcept {
  void* memory = ShouldFail(size) ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    if (control.active) ++control.failures;
    if (currentHandler != nullptr) currentHandler(size);
  }
  return memory;
}

void Release(void* memory) noexcept { std::free(memory); }

AllocFailureScope::AllocFailureScope() { control = FailureControl{.active = true}; }
AllocFailureScope::~AllocFailureScope() { control = FailureControl{}; }

void AllocFailureScope::FailRequest(std::size_t n) { control.countdown = n; }

void AllocFailureScope::FailPastBudget(std::size_t bytes) {
  control.budgetOn = true;
  control.budget = bytes;
}

std::size_t AllocFailureScope::requests() const { return control.requests; }
std::size_t AllocFailureScope::failures() const { return control.failures; }

namespace {
bool memoryPinned = false;
uint64_t pinnedMemory = 0;
}  // namespace

AvailableMemoryPin::AvailableMemoryPin(uint64_t bytes)
    : wasPinned_(memoryPinned), previous_(pinnedMemory) {
  memoryPinned = true;
  pinnedMemory = bytes;
}

AvailableMemoryPin::~AvailableMemoryPin() {
  memoryPinned = wasPinned_;
  pinnedMemory = previous_;
}

uint64_t AvailableMemory() {
  if (memoryPinned) return pinnedMemory;
  uint64_t available = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") {
      available = kib * 1024;
      break;
    }
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    uint64_t used = 0;
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (statm >> pages) used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    if (available == 0 || room < available) available = room;
  }
  return available;
}

std::string MemoryText(uint64_t bytes) {
  if (bytes < 1000000) return std::to_string(bytes);
  static const char units[] = {'K', 'M', 'G', 'T'};
  uint64_t value = bytes;
  for (char unit : units) {
    value /= 1024;
    std::string text = std::to_string(value) + unit;
    if (text.size() <= 6) return text;
  }
  return std::to_string(value / 1024) + "P";
}

}  // namespace quorex
