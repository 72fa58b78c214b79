// The one allocation path for everything that may fail softly when memory runs out.
//
// A request that cannot be met calls the current failure handler with the size asked for and
// then gives back no memory (nullptr); the caller reports failure and leaves its data as it
// was. Tests make requests fail on demand (the n-th request from now, or every request past a
// byte budget) through AllocFailureScope. Objects made here are released with Delete or owned
// by Owned<T>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace quorex {

// Called for every failed request; gets the size asked for. The request gives back nullptr
// whatever the handler does.
using AllocFailHandler = void (*)(std::size_t size);

// Installs a handler (nullptr for the quiet one that does nothing) and returns the previous.
AllocFailHandler SetAllocFailHandler(AllocFailHandler handler);

// Calls the current handler as a failed request of `size` bytes would: for code that caught
// the std::bad_alloc of a library container and reports it as the allocation path does.
void ReportAllocFailure(std::size_t size) noexcept;

// `size` bytes aligned for any type, or nullptr (after the handler ran) when the request
// cannot be met or a test made it fail.
void* Allocate(std::size_t size) noexcept;
// Gives back memory from Allocate; nullptr is ignored.
void Release(void* memory) noexcept;

// The base of the small objects a sheet holds by the million (the cells): New and Delete take
// their memory from the small-block pool (AllocateFromPool), where a block costs its size and
// the blocks made one after another lie side by side. Each most derived class answers its own
// size, which Delete gives back.
class PoolObject {
 public:
  virtual ~PoolObject() = default;
  // sizeof the most derived class.
  virtual std::size_t PoolSize() const noexcept = 0;

 protected:
  PoolObject() = default;
  PoolObject(const PoolObject&) = default;
  PoolObject& operator=(const PoolObject&) = default;
};

// `size` bytes (at least 1) aligned to 8 from the small-block pool, or nullptr after the
// failure handler ran, as Allocate. Given back with ReleaseQuietly (below) and the same size.
void* AllocateFromPool(std::size_t size) noexcept;
void ReleaseQuietly(void* block, std::size_t size) noexcept;

// A T built in memory from Allocate (from the pool for a PoolObject), or nullptr when the
// memory could not be had. A constructor that throws gives its memory back and yields nullptr
// too.
template <class T, class... Args>
T* New(Args&&... args) noexcept {
  constexpr bool pooled = std::is_base_of_v<PoolObject, T>;
  void* memory = pooled ? AllocateFromPool(sizeof(T)) : Allocate(sizeof(T));
  if (memory == nullptr) return nullptr;
  try {
    return ::new (memory) T(std::forward<Args>(args)...);
  } catch (...) {
    if constexpr (pooled) {
      ReleaseQuietly(memory, sizeof(T));
    } else {
      Release(memory);
    }
    return nullptr;
  }
}

// Destroys an object made by New (through its most derived type when T is polymorphic).
template <class T>
void Delete(T* object) noexcept {
  if (object == nullptr) return;
  void* memory;
  if constexpr (std::is_polymorphic_v<T>) {
    memory = dynamic_cast<void*>(object);
  } else {
    memory = object;
  }
  if constexpr (std::is_base_of_v<PoolObject, T>) {
    const std::size_t size = object->PoolSize();
    object->~T();
    ReleaseQuietly(memory, size);
  } else {
    object->~T();
    Release(memory);
  }
}

struct Deleter {
  template <class T>
  void operator()(T* object) const noexcept {
    Delete(object);
  }
};

// Sole owner of an object made by New.
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) noexcept {
  return Owned<T>(New<T>(std::forward<Args>(args)...));
}

// The quiet mode of the allocation path, for memory that only speeds something up (compiled
// formulas): a failed request calls no handler, and the caller goes on without the memory.
// Blocks come from pages kept for reuse, so a block costs its size rounded up to 8 bytes and
// nothing else, and blocks asked for one after another lie side by side; requests past
// SmallBlockLimit bytes go to the system one by one. Failures on demand (AllocFailureScope) count
// these requests like any other.
inline constexpr std::size_t SmallBlockLimit = 256;
// `size` bytes (at least 1) aligned to 8, or nullptr.
void* AllocateQuietly(std::size_t size) noexcept;
// Gives back a block from AllocateQuietly or AllocateFromPool with the size it was asked with;
// nullptr is ignored.
void ReleaseQuietly(void* block, std::size_t size) noexcept;

// Sole owner of a block from the quiet mode that records its own size (2 to 65535 bytes) in
// its first two bytes; the bytes after them are the owner's. Empty when no memory was had.
class SmallBlock {
 public:
  SmallBlock() = default;
  // A block of `size` bytes (at least 2) with the size recorded, or an empty one.
  static SmallBlock Make(uint16_t size) noexcept;
  ~SmallBlock() { Reset(); }
  SmallBlock(SmallBlock&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  SmallBlock& operator=(SmallBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  SmallBlock(const SmallBlock&) = delete;
  SmallBlock& operator=(const SmallBlock&) = delete;

  // Gives the block back; the owner is empty after.
  void Reset() noexcept;
  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  // The recorded size in bytes (0 for an empty owner).
  uint16_t size() const {
    if (data_ == nullptr) return 0;
    return static_cast<uint16_t>(data_[0] | data_[1] << 8);
  }

 private:
  uint8_t* data_ = nullptr;
};

// Makes requests fail on demand while it lives, then restores normal service. Only one
// scope is active at a time.
class AllocFailureScope {
 public:
  AllocFailureScope();
  ~AllocFailureScope();
  AllocFailureScope(const AllocFailureScope&) = delete;
  AllocFailureScope& operator=(const AllocFailureScope&) = delete;

  // The n-th request from now fails (1 = the next one); 0 turns this off.
  void FailRequest(std::size_t n);
  // Every request fails once `bytes` more bytes have been granted from now.
  void FailPastBudget(std::size_t bytes);
  // Every request from now fails.
  void FailAll() { FailPastBudget(0); }
  // Requests made since the scope began (met or not), and those that failed.
  std::size_t requests() const;
  std::size_t failures() const;
};

// The memory still available to the program in bytes: the system's available memory, bounded
// by what the process's address-space limit still allows.
uint64_t AvailableMemory();

// While it lives, AvailableMemory reports `bytes` instead of asking the system, so that a
// screen showing the figure can be compared in tests while other programs use memory.
class AvailableMemoryPin {
 public:
  explicit AvailableMemoryPin(uint64_t bytes);
  ~AvailableMemoryPin();
  AvailableMemoryPin(const AvailableMemoryPin&) = delete;
  AvailableMemoryPin& operator=(const AvailableMemoryPin&) = delete;

 private:
  bool wasPinned_;
  uint64_t previous_;
};

// The free-memory figure shown on screen: the decimal number below 1,000,000; above it, a
// whole number of K, M or G (1024-based) that fits 6 positions.
std::string MemoryText(uint64_t bytes);

}  // namespace quorex
