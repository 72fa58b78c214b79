// The reserve is a private anonymous mapping, never touched: it counts against the process's
// address-space limit (the limit a "ulimit -v" sets) without using memory, and unmapping it
// gives exactly that much room back at once, whatever the allocator did meanwhile.
#include "base/rescue_reserve.h"

#include <sys/mman.h>

namespace quorex {
namespace {

void* reserve = nullptr;

}  // namespace

bool TakeRescueReserve() noexcept {
  if (reserve != nullptr) return true;
  void* block = ::mmap(nullptr, RescueReserveBytes, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  reserve = block;
  return true;
}

void ReleaseRescueReserve() noexcept {
  if (reserve == nullptr) return;
  ::munmap(reserve, RescueReserveBytes);
  reserve = nullptr;
}

bool RescueReserveHeld() noexcept { return reserve != nullptr; }

}  // namespace quorex
