#include "base/memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void ReportAllocFailure(std::size_t size) noexcept {
  if (currentHandler != nullptr) currentHandler(size);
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

namespace {

// The quiet pool: one free list per multiple of 8 bytes up to SmallBlockLimit, linked through
// the blocks' first 8 bytes, filled from pages that are never given back (they stay listed,
// so they are never lost). Blocks of a page are handed out from its unused end first.
constexpr std::size_t Grain = 8;
constexpr std::size_t Classes = SmallBlockLimit / Grain;
constexpr std::size_t PageSize = 64 * 1024;
struct FreeBlock {
  FreeBlock* next;
};
struct Pool {
  FreeBlock* free[Classes] = {};
  void* pages = nullptr;  // each page starts with the link to the previous one
  uint8_t* unused = nullptr;
  std::size_t unusedBytes = 0;
};
Pool pool;

}  // namespace

void* AllocateQuietly(std::size_t size) noexcept {
  if (ShouldFail(size)) {
    ++control.failures;
    return nullptr;
  }
  if (size > SmallBlockLimit) return std::malloc(size);
  const std::size_t index = (size == 0 ? 0 : (size - 1) / Grain);
  if (FreeBlock* block = pool.free[index]) {
    pool.free[index] = block->next;
    // The blocks of a list lie anywhere (given back in any order): the next one is asked for
    // now, so that its link is at hand when it is handed out in turn.
    if (block->next != nullptr) __builtin_prefetch(block->next);
    return block;
  }
  const std::size_t bytes = (index + 1) * Grain;
  if (pool.unusedBytes < bytes) {
    // The rest of the old page goes to the free lists before a new page is taken.
    while (pool.unusedBytes >= Grain) {
      const std::size_t rest = std::min(pool.unusedBytes, SmallBlockLimit);
      auto* block = reinterpret_cast<FreeBlock*>(pool.unused);
      block->next = pool.free[rest / Grain - 1];
      pool.free[rest / Grain - 1] = block;
      pool.unused += rest / Grain * Grain;
      pool.unusedBytes -= rest / Grain * Grain;
    }
    void* page = std::malloc(PageSize);
    if (page == nullptr) {
      if (control.active) ++control.failures;
      return nullptr;
    }
    *static_cast<void**>(page) = pool.pages;
    pool.pages = page;
    pool.unused = static_cast<uint8_t*>(page) + Grain;
    pool.unusedBytes = PageSize - Grain;
  }
  void* block = pool.unused;
  pool.unused += bytes;
  pool.unusedBytes -= bytes;
  return block;
}

void ReleaseQuietly(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size > SmallBlockLimit) {
    std::free(block);
    return;
  }
  const std::size_t index = (size == 0 ? 0 : (size - 1) / Grain);
  auto* free = static_cast<FreeBlock*>(block);
  free->next = pool.free[index];
  pool.free[index] = free;
}

SmallBlock SmallBlock::Make(uint16_t size) noexcept {
  SmallBlock block;
  if (size < 2) size = 2;
  block.data_ = static_cast<uint8_t*>(AllocateQuietly(size));
  if (block.data_ != nullptr) {
    block.data_[0] = static_cast<uint8_t>(size);
    block.data_[1] = static_cast<uint8_t>(size >> 8);
  }
  return block;
}

void SmallBlock::Reset() noexcept {
  if (data_ == nullptr) return;
  ReleaseQuietly(data_, size());
  data_ = nullptr;
}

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

namespace {

// Reads a small file of the system into `buffer` without allocating (the figure is shown
// when memory is short too): the bytes read, 0 when it cannot be read.
std::size_t ReadSmallFile(const char* path, char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t got = 0;
  while (got + 1 < size) {
    const ssize_t n = ::read(fd, buffer + got, size - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buffer[got] = '\0';
  return got;
}

// The number after `key` in the text, 0 when the key is not there.
uint64_t NumberAfter(const char* text, const char* key) {
  const char* at = key[0] == '\0' ? text : std::strstr(text, key);
  if (at == nullptr) return 0;
  return std::strtoull(at + std::strlen(key), nullptr, 10);
}

}  // namespace

uint64_t AvailableMemory() {
  if (memoryPinned) return pinnedMemory;
  char text[8192];
  uint64_t available = 0;
  if (ReadSmallFile("/proc/meminfo", text, sizeof text) > 0) {
    available = NumberAfter(text, "MemAvailable:") * 1024;
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    uint64_t used = 0;
    if (ReadSmallFile("/proc/self/statm", text, sizeof text) > 0) {
      used = NumberAfter(text, "") * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    }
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
