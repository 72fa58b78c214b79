#include "base/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorex {
namespace {

struct Item {
  uint32_t key;
  int order;  // where it came in, to see that equal keys keep it
};

// Against a stable comparison sort: keys of every byte, many equal ones, keys sharing bytes
// (a pass skipped), and the shortest inputs.
TEST(RadixSortTest, SortsAsAStableSortDoes) {
  uint32_t x = 7;
  const auto next = [&] {
    x = x * 1103515245u + 12345u;
    return x;
  };
  const struct {
    const char* what;
    std::size_t n;
    uint32_t mask;
  } cases[] = {
      {"every byte", 5000, 0xFFFFFFFF},
      {"few keys", 3000, 0x00000303},
      {"shared high bytes", 3000, 0x0000FFFF},
      {"one key", 100, 0},
      {"one item", 1, 0xFFFFFFFF},
      {"none", 0, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    std::vector<Item> items(c.n), spare(c.n);
    for (std::size_t i = 0; i < c.n; ++i) items[i] = Item{next() & c.mask, static_cast<int>(i)};
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    const Item* sorted =
        RadixSort(items.data(), spare.data(), c.n, [](const Item& item) { return item.key; });
    for (std::size_t i = 0; i < c.n; ++i) {
      ASSERT_EQ(sorted[i].key, expected[i].key) << c.what << " " << i;
      ASSERT_EQ(sorted[i].order, expected[i].order) << c.what << " " << i;
    }
  }
}

}  // namespace
}  // namespace quorex
