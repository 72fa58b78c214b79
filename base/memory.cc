#include "base/memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#if defined(__has_include) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif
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

// The small-block pool. Each size class (a multiple of 8 bytes up to SmallBlockLimit) has pages
// of its own, 64 KiB aligned to their size, so that a block's page is its address rounded
// down. A page hands out the blocks given back to it first (its own free list), then its unused
// end; a page whose blocks are all given back starts over with its whole room unused. So the
// blocks asked for one after another lie side by side in memory, also after a sheet's worth of
// blocks was given back in any order, which a pass over the cells in the order they were made
// runs through. Pages are never given back to the system: they serve the next blocks of their
// class.
constexpr std::size_t Grain = 8;
constexpr std::size_t Classes = SmallBlockLimit / Grain;
constexpr std::size_t PageSize = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};
struct Page {
  Page* nextWithRoom;  // the next page of the class's list of pages with room
  FreeBlock* free;     // blocks given back, within this page
  uint32_t unused;     // offset of the unused end
  uint32_t live;       // blocks handed out and not given back
  bool listed;         // on the class's list of pages with room
};
// Blocks start after the page's header, at a multiple of 64 bytes.
constexpr uint32_t HeaderBytes = 64;
static_assert(sizeof(Page) <= HeaderBytes);

struct SizeClass {
  Page* current = nullptr;   // where blocks are handed out from
  Page* withRoom = nullptr;  // pages other than current that were given blocks back
};
SizeClass classes[Classes];

// Pages are cut from runs of 32 asked for at once, so that the system's bookkeeping of each
// aligned request costs nothing per page; the runs are listed so that they stay reachable.
constexpr std::size_t PagesPerRun = 32;
constexpr std::size_t MaxRuns = 4096;
void* runs[MaxRuns];
std::size_t runCount = 0;
uint8_t* nextPage = nullptr;
std::size_t pagesLeft = 0;

void* NewPage() {
  if (pagesLeft == 0) {
    void* run = runCount < MaxRuns ? std::aligned_alloc(PageSize, PageSize * PagesPerRun) : nullptr;
    if (run == nullptr) return std::aligned_alloc(PageSize, PageSize);  // one page, if any
    runs[runCount++] = run;
    nextPage = static_cast<uint8_t*>(run);
    pagesLeft = PagesPerRun;
  }
  void* page = nextPage;
  nextPage += PageSize;
  --pagesLeft;
  return page;
}

Page* PageOf(void* block) {
  return reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{PageSize} - 1));
}

bool HasRoom(const Page* page, std::size_t bytes) {
  return page->free != nullptr || page->unused + bytes <= PageSize;
}

// A page of the class with room for a block of `bytes`, made current; null when a new page
// was needed and could not be had.
Page* PageWithRoom(SizeClass& sizeClass, std::size_t bytes) {
  while (Page* page = sizeClass.withRoom) {
    sizeClass.withRoom = page->nextWithRoom;
    page->listed = false;
    if (HasRoom(page, bytes)) return sizeClass.current = page;
  }
  void* memory = NewPage();
  if (memory == nullptr) return nullptr;
  auto* page = static_cast<Page*>(memory);
  *page = Page{nullptr, nullptr, HeaderBytes, 0, false};
  ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(memory) + HeaderBytes, PageSize - HeaderBytes);
  return sizeClass.current = page;
}

void* PoolBlock(std::size_t size) {
  const std::size_t index = size == 0 ? 0 : (size - 1) / Grain;
  const std::size_t bytes = (index + 1) * Grain;
  SizeClass& sizeClass = classes[index];
  Page* page = sizeClass.current;
  if (page == nullptr || !HasRoom(page, bytes)) {
    page = PageWithRoom(sizeClass, bytes);
    if (page == nullptr) return nullptr;
  }
  void* block;
  if (page->free != nullptr) {
    block = page->free;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    page->free = page->free->next;
  } else {
    block = reinterpret_cast<uint8_t*>(page) + page->unused;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    page->unused += static_cast<uint32_t>(bytes);
  }
  ++page->live;
  return block;
}

void ReleasePoolBlock(void* block, std::size_t size) {
  const std::size_t index = size == 0 ? 0 : (size - 1) / Grain;
  SizeClass& sizeClass = classes[index];
  Page* const page = PageOf(block);
  if (--page->live == 0) {
    // All given back: the page starts over from its start.
    page->free = nullptr;
    page->unused = HeaderBytes;
  } else {
    auto* free = static_cast<FreeBlock*>(block);
    free->next = page->free;
    page->free = free;
  }
  // Under the address sanitizer a block given back may not be read or written until it is
  // handed out again.
  ASAN_POISON_MEMORY_REGION(block, (index + 1) * Grain);
  if (!page->listed && page != sizeClass.current) {
    page->nextWithRoom = sizeClass.withRoom;
    sizeClass.withRoom = page;
    page->listed = true;
  }
}

}  // namespace

void* AllocateQuietly(std::size_t size) noexcept {
  if (ShouldFail(size)) {
    ++control.failures;
    return nullptr;
  }
  void* block = size > SmallBlockLimit ? std::malloc(size) : PoolBlock(size);
  if (block == nullptr && control.active) ++control.failures;
  return block;
}

void* AllocateFromPool(std::size_t size) noexcept {
  void* block = AllocateQuietly(size);
  if (block == nullptr && currentHandler != nullptr) currentHandler(size);
  return block;
}

void ReleaseQuietly(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size > SmallBlockLimit) {
    std::free(block);
    return;
  }
  ReleasePoolBlock(block, size);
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
