#include "base/memory.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(QuietAllocationTest, FailsWithoutTheHandlerAndReusesWhatIsGivenBack) {
  AllocFailHandler old = SetAllocFailHandler(Record);
  failedCalls = 0;
  {
    AllocFailureScope scope;
    scope.FailRequest(2);
    SmallBlock first = SmallBlock::Make(21);
    SmallBlock second = SmallBlock::Make(21);
    ASSERT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(failedCalls, 0);  // quiet: no handler
    EXPECT_EQ(scope.failures(), 1u);
    EXPECT_EQ(first.size(), 21u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first.data()) % 8, 0u);
    // A block given back serves the next request of its size.
    uint8_t* const place = first.data();
    first.Reset();
    EXPECT_FALSE(first);
    SmallBlock again = SmallBlock::Make(24);
    EXPECT_EQ(again.data(), place);
  }
  // Blocks past the pool's limit come from the system one by one.
  SmallBlock large = SmallBlock::Make(SmallBlockLimit + 100);
  ASSERT_TRUE(large);
  large.data()[SmallBlockLimit + 99] = 1;
  SmallBlock moved = std::move(large);
  EXPECT_FALSE(large);
  EXPECT_EQ(moved.size(), SmallBlockLimit + 100);
  SetAllocFailHandler(old);
}

// Blocks asked for one after another lie side by side, also after as many were given back in
// another order than they were made: a sheet's cells made after another sheet's were destroyed
// lie in the order they are made.
TEST(QuietAllocationTest, BlocksMadeInTurnLieSideBySideAfterAnyRelease) {
  constexpr std::size_t Size = 40;
  constexpr int Count = 20000;
  std::vector<void*> blocks(Count);
  const auto make = [&] {
    for (void*& block : blocks) {
      block = AllocateFromPool(Size);
      ASSERT_NE(block, nullptr);
    }
  };
  const auto besideTheLast = [&] {
    int beside = 0;
    for (int i = 1; i < Count; ++i) {
      beside += static_cast<uint8_t*>(blocks[i]) == static_cast<uint8_t*>(blocks[i - 1]) + Size;
    }
    return beside;
  };
  make();
  EXPECT_GT(besideTheLast(), Count * 95 / 100);
  // Given back scattered (every seventh, then the rest), then made again.
  for (int start = 0; start < 7; ++start) {
    for (int i = start; i < Count; i += 7) ReleaseQuietly(blocks[i], Size);
  }
  make();
  EXPECT_GT(besideTheLast(), Count * 95 / 100);
  for (void* block : blocks) ReleaseQuietly(block, Size);
}

// Objects of a class derived from PoolObject come from the pool, fail softly through the
// handler, and go back with the size of their most derived class.
struct Pooled : PoolObject {
  std::size_t PoolSize() const noexcept override { return sizeof(Pooled); }
  long payload[5] = {};
};
struct LargerPooled final : Pooled {
  std::size_t PoolSize() const noexcept override { return sizeof(LargerPooled); }
  long more[7] = {};
};

TEST(QuietAllocationTest, PoolObjectsFailSoftlyAndGoBackWhole) {
  AllocFailHandler old = SetAllocFailHandler(Record);
  failedCalls = 0;
  {
    AllocFailureScope scope;
    scope.FailRequest(1);
    EXPECT_EQ(MakeOwned<Pooled>(), nullptr);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(lastFailedSize, sizeof(Pooled));
  }
  Owned<Pooled> larger(New<LargerPooled>());
  ASSERT_NE(larger, nullptr);
  void* const place = larger.get();
  larger.reset();  // back with the derived size: the next object of that size takes its place
  Owned<LargerPooled> again = MakeOwned<LargerPooled>();
  EXPECT_EQ(static_cast<void*>(again.get()), place);
  SetAllocFailHandler(old);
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
