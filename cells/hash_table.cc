// Invariants: buckets holds bucketCount chain heads (0-based; chain number k of the table is
// index k - 1), each a null-terminated list in the order the nodes were added; count is the
// number of nodes on all chains. curNode is null when no iteration runs; otherwise it is a
// node on chain curBucket. A fixed table's chain is the 16-bit hash mod the chain count. A
// growing table's chain is the 32-bit hash scaled to the chain count (hash * count / 2^32),
// so its chains are in hash order whatever their count, and doubling splits chain i into
// chains 2i and 2i + 1, in order: the iteration order of a growing table depends on the
// hashes and the order of adding only (the cell table, keeping each chain in hash order,
// iterates in hash order whatever order its cells came in).
#include "cells/hash_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/memory.h"
#include "base/radix_sort.h"

namespace quorex {
namespace {

// A growing table stops doubling here (2^24 chains); chains then lengthen instead.
constexpr uint32_t MaxChains = uint32_t{1} << 24;

}  // namespace

HashTable::HashTable(uint16_t chains, Growth growth) : growth(growth) {
  const uint32_t n = chains == 0 ? 1 : chains;
  buckets = static_cast<HashNode**>(Allocate(n * sizeof(HashNode*)));
  if (buckets == nullptr) return;
  std::memset(buckets, 0, n * sizeof(HashNode*));
  bucketCount = n;
}

HashTable::~HashTable() {
  for (uint32_t i = 0; i < bucketCount; ++i) {
    HashNode* node = buckets[i];
    while (node != nullptr) {
      HashNode* next = node->next;
      Release(node);
      node = next;
    }
  }
  Release(buckets);
}

HashTable::HashTable(HashTable&& other) noexcept
    : bucketCount(std::exchange(other.bucketCount, 0)),
      count(std::exchange(other.count, 0)),
      curNode(std::exchange(other.curNode, nullptr)),
      curBucket(std::exchange(other.curBucket, 0)),
      buckets(std::exchange(other.buckets, nullptr)),
      growth(other.growth),
      nextGrowthAt(std::exchange(other.nextGrowthAt, 0)),
      changes(other.changes) {
  ++other.changes;
}

HashTable& HashTable::operator=(HashTable&& other) noexcept {
  if (this != &other) {
    std::swap(bucketCount, other.bucketCount);
    std::swap(count, other.count);
    std::swap(curNode, other.curNode);
    std::swap(curBucket, other.curBucket);
    std::swap(buckets, other.buckets);
    std::swap(growth, other.growth);
    std::swap(nextGrowthAt, other.nextGrowthAt);
    changes = other.changes = std::max(changes, other.changes) + 1;
  }
  return *this;
}

uint32_t HashTable::NodeHashKey(const HashNode*) const { return 0; }

HashNode* HashTable::NewNode() {
  void* memory = Allocate(sizeof(HashNode) + DataSize());
  if (memory == nullptr) return nullptr;
  return ::new (memory) HashNode{};
}

void HashTable::FreeNode(HashNode* node) { Release(node); }

void HashTable::CopyData(const HashNode* node, void* out) const {
  std::memcpy(out, NodeData(node), DataSize());
}

bool HashTable::Add() {
  if (buckets == nullptr) return false;
  HashNode** link = &buckets[ChainOf(HashKey())];
  while (*link != nullptr) link = &(*link)->next;
  return Append(link);
}

HashTable::AddResult HashTable::AddUnique() {
  if (buckets == nullptr) return AddResult::NoMemory;
  HashNode** link = &buckets[ChainOf(HashKey())];
  for (; *link != nullptr; link = &(*link)->next) {
    if (KeyMatches(*link)) return AddResult::Present;
  }
  return Append(link) ? AddResult::Added : AddResult::NoMemory;
}

HashNode** HashTable::HashOrderLink() {
  const uint32_t hash = HashKey();
  HashNode** link = &buckets[ChainOf(hash)];
  while (*link != nullptr && NodeHashKey(*link) < hash) link = &(*link)->next;
  return link;
}

bool HashTable::AddInHashOrder() {
  if (buckets == nullptr) return false;
  return Append(HashOrderLink());
}

HashTable::AddResult HashTable::AddUniqueInHashOrder() {
  if (buckets == nullptr) return AddResult::NoMemory;
  HashNode** link = HashOrderLink();
  const uint32_t hash = HashKey();
  for (HashNode* node = *link; node != nullptr && NodeHashKey(node) == hash; node = node->next) {
    if (KeyMatches(node)) return AddResult::Present;
  }
  return Append(link) ? AddResult::Added : AddResult::NoMemory;
}

bool HashTable::Append(HashNode** link) {
  HashNode* node = NewNode();
  if (node == nullptr) return false;
  StoreData(node);
  node->next = *link;
  *link = node;
  ++count;
  ++changes;
  MaybeGrow();
  return true;
}

bool HashTable::Replace() {
  HashNode* node = Find();
  if (node == nullptr) return Add();
  StoreData(node);
  ++changes;
  return true;
}

void HashTable::Delete(void* out) {
  if (buckets != nullptr) {
    HashNode** link = &buckets[ChainOf(HashKey())];
    for (HashNode* node = *link; node != nullptr; link = &node->next, node = node->next) {
      if (!KeyMatches(node)) continue;
      *link = node->next;
      if (out != nullptr) CopyData(node, out);
      if (node == curNode) {
        // The cursor is gone: the iteration ends.
        curNode = nullptr;
        curBucket = bucketCount;
      }
      FreeNode(node);
      --count;
      ++changes;
      return;
    }
  }
  if (out != nullptr) std::memset(out, 0, DataSize());
}

HashNode* HashTable::Find() const {
  if (buckets == nullptr) return nullptr;
  for (HashNode* node = buckets[ChainOf(HashKey())]; node != nullptr; node = node->next) {
    if (KeyMatches(node)) return node;
  }
  return nullptr;
}

HashNode* HashTable::First() {
  curNode = nullptr;
  for (curBucket = 0; curBucket < bucketCount; ++curBucket) {
    curNode = buckets[curBucket];
    if (curNode != nullptr) return curNode;
  }
  return nullptr;
}

HashNode* HashTable::Next() {
  if (curNode == nullptr) return nullptr;
  curNode = curNode->next;
  if (curNode != nullptr) return curNode;
  while (curBucket + 1 < bucketCount) {
    ++curBucket;
    // The nodes of a large table are scattered: ask for a chain's head well before it is
    // reached, and, half as far ahead, for the node after the head (asked for earlier). A
    // prefetch of null does nothing.
    if (curBucket + 2 * PrefetchDistance < bucketCount) {
      __builtin_prefetch(buckets[curBucket + 2 * PrefetchDistance]);
      const HashNode* head = buckets[curBucket + PrefetchDistance];
      if (head != nullptr) __builtin_prefetch(head->next);
    }
    curNode = buckets[curBucket];
    if (curNode != nullptr) return curNode;
  }
  return nullptr;
}

void HashTable::RemoveAll() {
  for (uint32_t i = 0; i < bucketCount; ++i) {
    HashNode* node = buckets[i];
    buckets[i] = nullptr;
    while (node != nullptr) {
      HashNode* next = node->next;
      FreeNode(node);
      node = next;
    }
  }
  count = 0;
  curNode = nullptr;
  curBucket = 0;
  ++changes;
}

bool HashTable::ChainSound(uint32_t chain, int64_t& seen) const {
  uint32_t previous = 0;
  bool first = true;
  for (const HashNode* node = buckets[chain]; node != nullptr; node = node->next) {
    if (++seen > int64_t{count}) return false;
    const uint32_t hash = NodeHashKey(node);
    if (ChainOf(hash) != chain || (!first && hash <= previous)) return false;
    previous = hash;
    first = false;
  }
  return true;
}

bool HashTable::ChainInHashOrder(uint32_t hash) const {
  if (buckets == nullptr) return true;
  int64_t seen = 0;
  return ChainSound(ChainOf(hash), seen);
}

bool HashTable::ChainsInHashOrder() const {
  if (buckets == nullptr) return count == 0;
  int64_t seen = 0;
  for (uint32_t i = 0; i < bucketCount; ++i) {
    if (!ChainSound(i, seen)) return false;
  }
  return seen == count;
}

void HashTable::MaybeGrow() {
  if (growth != Growth::Doubling || curNode != nullptr) return;
  if (static_cast<uint32_t>(count) <= 2 * bucketCount || count < nextGrowthAt) return;
  if (!Double()) nextGrowthAt = count * 2;
}

void HashTable::Reserve(int32_t entries) {
  if (growth != Growth::Doubling || curNode != nullptr || buckets == nullptr) return;
  while (entries > 0 && static_cast<uint32_t>(entries) > 2 * bucketCount && Double()) {
  }
}

HashTable::MovedNodes::MovedNodes(int32_t capacity)
    : bytes(2 * static_cast<std::size_t>(capacity) * sizeof(MovedNode)) {
  // Only a speed-up, asked for as quietly as the chains' growth.
  const AllocFailHandler handler = SetAllocFailHandler(nullptr);
  items = static_cast<MovedNode*>(Allocate(bytes));
  SetAllocFailHandler(handler);
  sorted = items == nullptr ? nullptr : items + capacity;
}

HashTable::MovedNodes::~MovedNodes() { Release(items); }

void HashTable::LinkSorted(MovedNodes& moved) {
  // By hash (all of them differ).
  const int32_t n = moved.size;
  const MovedNode* const from = RadixSort(moved.items, moved.sorted, static_cast<std::size_t>(n),
                                          [](const MovedNode& node) { return node.hash; });
  // The chains follow the hashes' order: each chain is a run of the sorted nodes.
  constexpr int32_t Ahead = 16;
  HashNode* last = nullptr;
  uint32_t lastChain = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i + Ahead < n) __builtin_prefetch(from[i + Ahead].node, 1);
    HashNode* const node = from[i].node;
    const uint32_t chain = ChainOf(from[i].hash);
    if (last != nullptr && chain == lastChain) {
      last->next = node;
    } else {
      buckets[chain] = node;
    }
    node->next = nullptr;
    last = node;
    lastChain = chain;
  }
  count = n;
}

bool HashTable::Double() {
  if (bucketCount >= MaxChains) return false;
  const uint32_t oldCount = bucketCount;
  const uint32_t newCount = oldCount * 2;
  // Growing is only a speed-up: a refusal is not reported to anyone, not even the
  // allocation-failure handler, and the table carries on with its old chains.
  const AllocFailHandler handler = SetAllocFailHandler(nullptr);
  auto* grown = static_cast<HashNode**>(Allocate(newCount * sizeof(HashNode*)));
  SetAllocFailHandler(handler);
  if (grown == nullptr) return false;
  for (uint32_t i = 0; i < oldCount; ++i) {
    // Chain i splits into chains 2i and 2i + 1, each keeping its order.
    HashNode** tails[2] = {&grown[2 * i], &grown[2 * i + 1]};
    *tails[0] = *tails[1] = nullptr;
    for (HashNode* node = buckets[i]; node != nullptr;) {
      HashNode* next = node->next;
      const int half = static_cast<int>(((uint64_t{NodeHashKey(node)} * newCount) >> 32) - 2 * i);
      node->next = nullptr;
      *tails[half] = node;
      tails[half] = &node->next;
      node = next;
    }
  }
  Release(buckets);
  buckets = grown;
  bucketCount = newCount;
  return true;
}

}  // namespace quorex
