/*
 * Exercises the hash table base class through a small derived table of key and value pairs. Each
 * public call fills the current pair, then runs one base operation, which comes back through the
 * virtuals for the hash, the comparison and the copying of data. Because tests pick the hash
 * themselves, they can put entries on chosen chains and check the exact iteration order. Refused
 * allocations are simulated with a scope object, so the failure paths of adding, constructing and
 * growing are checked too.
 */
#include "cells/hash_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/memory.h"

namespace quorex {
namespace {

// A table of (key, value) pairs whose hash is given with each entry, so tests choose chains.
struct Pair {
  uint32_t key;
  int32_t value;
};

// The key serves as its own hash, so in a fixed table of 10 chains the keys 3, 13 and 23 all land
// on chain 3.
class PairTable final : public HashTable {
 public:
  explicit PairTable(uint16_t chains, Growth growth = Growth::Fixed) : HashTable(chains, growth) {}

  bool Add(uint32_t key, int32_t value) {
    cur = {key, value};
    return HashTable::Add();
  }
  bool Replace(uint32_t key, int32_t value) {
    cur = {key, value};
    return HashTable::Replace();
  }
  Pair Delete(uint32_t key) {
    cur.key = key;
    // Filled with 99s so that the zeros written for an absent key can be told from a result that
    // was never written.
    Pair out{99, 99};
    HashTable::Delete(&out);
    return out;
  }
  const Pair* Find(uint32_t key) {
    cur.key = key;
    HashNode* node = HashTable::Find();
    // Points into the node itself, so it is good only while that node stays in the table.
    return node == nullptr ? nullptr : Data(node);
  }
  const Pair* First() { return Data(HashTable::First()); }
  const Pair* Next() { return Data(HashTable::Next()); }
  // Every value in iteration order.
  std::vector<int32_t> Values() {
    // Starts a fresh iteration on the table's one cursor, so a caller's iteration in progress is
    // lost.
    std::vector<int32_t> values;
    for (const Pair* p = First(); p != nullptr; p = Next()) values.push_back(p->value);
    return values;
  }
  bool AddInHashOrder(uint32_t key, int32_t value) {
    cur = {key, value};
    return HashTable::AddInHashOrder();
  }
  using HashTable::ChainInHashOrder;
  using HashTable::ChainsInHashOrder;
  using HashTable::Growth;

 protected:
  uint32_t HashKey() const override { return cur.key; }
  bool KeyMatches(const HashNode* node) const override { return Data(node)->key == cur.key; }
  void StoreData(HashNode* node) override { *Data(node) = cur; }
  uint16_t DataSize() const override { return sizeof(Pair); }
  // Must agree with HashKey: doubling files nodes by this hash, and Find then looks on the chain
  // HashKey selects.
  uint32_t NodeHashKey(const HashNode* node) const override { return Data(node)->key; }

 private:
  static Pair* Data(HashNode* node) {
    // NodeData steps past the link, so a null node would come out as a non-null pointer and loops
    // over First and Next would not stop.
    return node == nullptr ? nullptr : static_cast<Pair*>(NodeData(node));
  }
  static const Pair* Data(const HashNode* node) { return static_cast<const Pair*>(NodeData(node)); }
  Pair cur{};
};

TEST(HashTableTest, EmptyTableIteratesNothingAndNextStaysNull) {
  PairTable table(10);
  ASSERT_TRUE(table.Valid());
  EXPECT_EQ(table.First(), nullptr);
  ASSERT_TRUE(table.Add(4, 1));
  ASSERT_NE(table.First(), nullptr);
  EXPECT_EQ(table.Next(), nullptr);
  EXPECT_EQ(table.Next(), nullptr);
}

TEST(HashTableTest, DeleteOfAnAbsentKeyFillsZeros) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(1, 7));
  const Pair out = table.Delete(2);
  EXPECT_EQ(out.key, 0u);
  EXPECT_EQ(out.value, 0);
  EXPECT_EQ(table.Count(), 1);
}

TEST(HashTableTest, EqualKeysAreFoundOldestFirst) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(5, 1));
  ASSERT_TRUE(table.Add(5, 2));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Find(5)->value, 1);
  EXPECT_EQ(table.Delete(5).value, 1);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Find(5)->value, 2);
}

TEST(HashTableTest, ReplaceOverwritesTheFirstMatchOrAdds) {
  PairTable table(10);
  ASSERT_TRUE(table.Replace(3, 1));
  ASSERT_TRUE(table.Replace(3, 2));
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Find(3)->value, 2);
}

TEST(HashTableTest, ChainsInOrderOldestFirstWithin) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(13, 13));
  ASSERT_TRUE(table.Add(3, 3));
  ASSERT_TRUE(table.Add(23, 23));
  ASSERT_TRUE(table.Add(1, 1));
  ASSERT_TRUE(table.Add(9, 9));
  // Chain 1 holds 1, chain 3 holds 13, 3, 23 in the order they were added, and chain 9 holds 9.
  EXPECT_EQ(table.Values(), (std::vector<int32_t>{1, 13, 3, 23, 9}));
}

TEST(HashTableTest, AFixedTableWrapsTheHashTo16Bits) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(2, 2));
  // Without the wrap, 65537 mod 10 would select chain 7 and the entry would come after 2, so the
  // order shows which hash was used.
  ASSERT_TRUE(table.Add(65535 + 2, 65537));  // wraps to 1: chain 1, before chain 2
  EXPECT_EQ(table.Values(), (std::vector<int32_t>{65537, 2}));
}

TEST(HashTableTest, AFailedAddChangesNothing) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(1, 1));
  {
    AllocFailureScope failures;
    failures.FailAll();
    // Keys 11 and 21 share chain 1 with key 1, so a node left half linked would show up in Values.
    // Replace finds no match and so needs a new node as well.
    EXPECT_FALSE(table.Add(11, 2));
    EXPECT_FALSE(table.Replace(21, 3));
  }
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Values(), (std::vector<int32_t>{1}));
}

TEST(HashTableTest, NoChainArrayMeansNoTable) {
  AllocFailureScope failures;
  failures.FailAll();
  // Built inside the failure scope, so it is the chain array itself that is refused.
  PairTable table(10);
  EXPECT_FALSE(table.Valid());
  EXPECT_FALSE(table.Add(1, 1));
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_EQ(table.First(), nullptr);
}

TEST(HashTableTest, DeletingTheCursorEndsTheIteration) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(1, 1));
  ASSERT_TRUE(table.Add(2, 2));
  ASSERT_EQ(table.First()->value, 1);
  table.Delete(1);
  // Key 2 is still in the table, but the iteration does not skip ahead to it; a new First is
  // needed.
  EXPECT_EQ(table.Next(), nullptr);
  EXPECT_EQ(table.Values(), (std::vector<int32_t>{2}));
}

TEST(HashTableTest, AnEntryAddedDuringAnIterationToALaterChainIsVisited) {
  PairTable table(10);
  ASSERT_TRUE(table.Add(1, 1));
  ASSERT_EQ(table.First()->value, 1);
  ASSERT_TRUE(table.Add(5, 5));
  EXPECT_EQ(table.Next()->value, 5);
}

// Keys spread over all 32 bits, as a growing table's hash must be.
uint32_t Spread(int32_t i) { return static_cast<uint32_t>(i) * 2654435761u; }

TEST(HashTableTest, AGrowingTableKeepsEveryEntryAndTheOrderOfEqualKeys) {
  PairTable table(10, PairTable::Growth::Doubling);
  for (int32_t i = 0; i < 5000; ++i) ASSERT_TRUE(table.Add(Spread(i), i));
  ASSERT_TRUE(table.Add(Spread(1), -1));  // a second entry for key 1, newer
  // 5001 entries outnumber twice 1280 chains, so the tenfold start must have doubled on to 2560
  // chains, where 5001 is within the limit of 5120.
  EXPECT_GT(table.BucketCount(), 10u * 128);
  EXPECT_LE(static_cast<uint32_t>(table.Count()), 2 * table.BucketCount());
  for (int32_t i = 0; i < 5000; ++i) {
    const Pair* p = table.Find(Spread(i));
    ASSERT_NE(p, nullptr) << i;
    // For i = 1 this also shows that the older of the two equal keys still comes first after all
    // the rehashing.
    EXPECT_EQ(p->value, i);
  }
  table.Delete(Spread(1));
  EXPECT_EQ(table.Find(Spread(1))->value, -1);
  // Chains come in hash order at every size.
  std::vector<uint32_t> keys;
  for (const Pair* p = table.First(); p != nullptr; p = table.Next()) keys.push_back(p->key);
  EXPECT_EQ(keys.size(), 5000u);
  // Compares chain numbers, not whole keys: within one chain the nodes stand in the order of
  // adding, so their keys need not be sorted.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [&](uint32_t a, uint32_t b) {
    return (uint64_t{a} * table.BucketCount()) >> 32 < (uint64_t{b} * table.BucketCount()) >> 32;
  }));
}

TEST(HashTableTest, AGrowingTableWaitsForARunningIteration) {
  PairTable table(1, PairTable::Growth::Doubling);
  ASSERT_TRUE(table.Add(0, 0));
  ASSERT_NE(table.First(), nullptr);
  // Without the running iteration the third entry would already outnumber twice the single chain.
  // All nine are appended behind the cursor, so Next reaches them.
  for (int32_t i = 1; i < 10; ++i) ASSERT_TRUE(table.Add(static_cast<uint32_t>(i), i));
  EXPECT_EQ(table.BucketCount(), 1u);  // no rehash under the cursor
  int visited = 1;
  while (table.Next() != nullptr) ++visited;
  EXPECT_EQ(visited, 10);
  ASSERT_TRUE(table.Add(10, 10));  // the iteration is over: now it grows
  EXPECT_GT(table.BucketCount(), 1u);
}

// Counts calls of the allocation failure handler, which a refused doubling must not reach.
int handlerCalls = 0;
void CountingHandler(std::size_t) { ++handlerCalls; }

TEST(HashTableTest, ARefusedGrowthIsQuietAndTheTableGoesOn) {
  PairTable table(1, PairTable::Growth::Doubling);
  handlerCalls = 0;
  const AllocFailHandler old = SetAllocFailHandler(&CountingHandler);
  {
    // Opened after the table has its single chain, so the budget is spent on the three nodes alone
    // and the doubling that follows the third goes past it.
    AllocFailureScope failures;
    // Node allocations succeed; the chain array of 2 heads (16 bytes) is the only request of
    // that size.
    failures.FailPastBudget(3 * (sizeof(HashNode) + sizeof(Pair)));
    ASSERT_TRUE(table.Add(1, 1));
    ASSERT_TRUE(table.Add(2, 2));
    ASSERT_TRUE(table.Add(3, 3));  // third entry on one chain: growth tried and refused
    EXPECT_EQ(failures.failures(), 1u);
  }
  SetAllocFailHandler(old);
  EXPECT_EQ(handlerCalls, 0);
  EXPECT_EQ(table.BucketCount(), 1u);
  EXPECT_EQ(table.Values(), (std::vector<int32_t>{1, 2, 3}));
}

// The debug check of a hash-ordered table: it holds while every node came in through
// AddInHashOrder, through doublings too, and fails for a chain out of order or a key twice.
TEST(HashTableTest, TheChainCheckTellsAChainOutOfHashOrder) {
  PairTable table(1, PairTable::Growth::Doubling);
  // Growth at the third and fifth key leaves 4 chains, selected by the top two bits: 0x1... and
  // 0x3... share chain 0, 0x5... and 0x7... chain 1, and 0x9... is on chain 2.
  for (uint32_t k : {0x90000000u, 0x10000000u, 0x50000000u, 0x30000000u, 0x70000000u}) {
    ASSERT_TRUE(table.AddInHashOrder(k, 1));
    EXPECT_TRUE(table.ChainInHashOrder(k));
  }
  EXPECT_TRUE(table.ChainsInHashOrder());
  // Appended at its chain's end, out of order.
  ASSERT_TRUE(table.Add(0x00000001u, 2));
  // Hash 1 scales to chain 0 at every size, where it now stands behind larger hashes.
  EXPECT_FALSE(table.ChainsInHashOrder());
  EXPECT_FALSE(table.ChainInHashOrder(0x00000001u));

  PairTable twice(1, PairTable::Growth::Doubling);
  ASSERT_TRUE(twice.AddInHashOrder(5, 1));
  ASSERT_TRUE(twice.AddInHashOrder(5, 2));
  // AddInHashOrder accepts an equal key, but the check wants strictly increasing hashes, so 5
  // followed by 5 fails.
  EXPECT_FALSE(twice.ChainInHashOrder(5));
  EXPECT_TRUE(PairTable(4).ChainsInHashOrder());
}

}  // namespace
}  // namespace quorex
