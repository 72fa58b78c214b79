#include "base/rescue_reserve.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quorex {
namespace {

// Under an address-space limit that the program has used up, giving the reserve back makes
// room for the rescue's own needs at once.
TEST(RescueReserveTest, GivingItBackMakesRoomWhenNothingIsLeft) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator does not run under an address-space limit";
#endif
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!TakeRescueReserve() || !RescueReserveHeld() || !TakeRescueReserve()) ::_exit(2);
    // A limit a little above what is mapped now, then everything up to it taken.
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages == 0) ::_exit(3);
    limit.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + 8 * 1024 * 1024;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(4);
    std::vector<void*> taken;
    taken.reserve(100000);
    while (void* block = std::malloc(256 * 1024)) taken.push_back(block);
    if (std::malloc(1024 * 1024) != nullptr) ::_exit(5);
    ReleaseRescueReserve();
    if (RescueReserveHeld()) ::_exit(6);
    ::_exit(std::malloc(1024 * 1024) != nullptr ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quorex
