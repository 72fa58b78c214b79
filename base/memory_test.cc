#include "base/memory.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

std::size_t lastFailedSize = 0;
int failedCalls = 0;
void Record(std::size_t size) {
  lastFailedSize = size;
  ++failedCalls;
}

TEST(AllocateTest, FailsOnDemandAndCallsHandler) {
  AllocFailHandler old = SetAllocFailHandler(Record);
  failedCalls = 0;
  {
    AllocFailureScope scope;
    scope.FailRequest(2);
    void* first = Allocate(8);
    void* second = Allocate(24);
    void* third = Allocate(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(lastFailedSize, 24u);
    EXPECT_EQ(scope.requests(), 3u);
    EXPECT_EQ(scope.failures(), 1u);
    Release(first);
    Release(third);
  }
  void* after = Allocate(8);
  EXPECT_NE(after, nullptr);
  Release(after);
  SetAllocFailHandler(old);
}

TEST(AllocateTest, BudgetGrantsUntilSpent) {
  AllocFailureScope scope;
  scope.FailPastBudget(32);
  Owned<int> a = MakeOwned<int>(1);
  void* b = Allocate(28);
  void* c = Allocate(1);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  Release(b);
}

struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {
  explicit Derived(int* flag) : flag(flag) {}
  ~Derived() override { *flag = 1; }
  int* flag;
};

TEST(AllocateTest, DeleteRunsTheMostDerivedDestructor) {
  int destroyed = 0;
  Owned<Base> object(New<Derived>(&destroyed));
  ASSERT_NE(object, nullptr);
  object.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(MemoryTextTest, FitsSixPositions) {
  EXPECT_EQ(MemoryText(999999), "999999");
  EXPECT_EQ(MemoryText(1000000), "976K");
  EXPECT_EQ(MemoryText(25769803776ull), "24576M");
  EXPECT_EQ(MemoryText(1ull << 40), "1024G");
  EXPECT_GT(AvailableMemory(), 0u);
}

TEST(AvailableMemoryTest, APinHoldsTheFigureUntilItEnds) {
  const uint64_t live = AvailableMemory();
  {
    const AvailableMemoryPin outer(5000);
    {
      const AvailableMemoryPin inner(7000);
      EXPECT_EQ(AvailableMemory(), 7000u);
    }
    EXPECT_EQ(AvailableMemory(), 5000u);
  }
  EXPECT_NE(AvailableMemory(), 5000u);
  EXPECT_GT(live, 0u);
}

}  // namespace
}  // namespace quorex
