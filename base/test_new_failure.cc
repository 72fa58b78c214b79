// The replacement operator new and delete of the test binaries that fail operator new on
// demand (base/test_new_failure.h). Memory comes from malloc, so the sanitizers still see
// every leak.
#include <cstdlib>
#include <new>

#include "base/test_new_failure.h"

namespace {

void* Obtain(std::size_t size) {
  if (quorex::newFailureControl.ShouldFail()) throw std::bad_alloc();
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* ObtainQuietly(std::size_t size) noexcept {
  if (quorex::newFailureControl.ShouldFail()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) { return Obtain(size); }
void* operator new[](std::size_t size) { return Obtain(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ObtainQuietly(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ObtainQuietly(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
