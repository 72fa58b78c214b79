// KeyedTable<Entry, Key, Rules>: what every sheet table adds to HashTable, written once. The
// base works in the "current entry" style: a table's public operation sets the current key
// (what it looks for) and, to store, the current entry, then calls one base operation, which
// reaches them through HashKey, KeyMatches and StoreData. Those three, the data size and the
// typed access to a node's entry are this piece; a table names its key through Rules:
//
//   struct Rules {
//     static uint32_t Hash(const Key& key);                    // the chain the key is filed on
//     static bool Matches(const Entry& entry, const Key& key);  // the entry answers the key
//   };
//
// Nodes come in two layouts. EntryAfterLink (the default): each node is a link followed by an
// Entry, a plain value the table owns and StoreData copies in (a column's width, a format
// range, a span). EntryIsNode: the entry derives from HashNode and is its own node (every
// cell carries its link); the table then makes and frees nodes itself (NewNode, FreeNode,
// CopyData) from the current entry, a pointer, and a node's data is that pointer.
#pragma once

#include <cstdint>
#include <type_traits>

#include "cells/hash_table.h"

namespace quorex {

enum class NodeLayout : uint8_t { EntryAfterLink, EntryIsNode };

template <class Entry, class Key, class Rules, NodeLayout Layout = NodeLayout::EntryAfterLink>
class KeyedTable : public HashTable {
 protected:
  static constexpr bool EntryIsNode = Layout == NodeLayout::EntryIsNode;

  using HashTable::HashTable;

  // The entry a node holds.
  static Entry* EntryOf(HashNode* node) {
    if constexpr (EntryIsNode) {
      return static_cast<Entry*>(node);
    } else {
      return static_cast<Entry*>(NodeData(node));
    }
  }
  static const Entry* EntryOf(const HashNode* node) {
    if constexpr (EntryIsNode) {
      return static_cast<const Entry*>(node);
    } else {
      return static_cast<const Entry*>(NodeData(node));
    }
  }
  // Iteration over the entries in the order of First/Next; null at the end.
  Entry* FirstEntry() {
    HashNode* node = First();
    return node == nullptr ? nullptr : EntryOf(node);
  }
  Entry* NextEntry() {
    HashNode* node = Next();
    return node == nullptr ? nullptr : EntryOf(node);
  }

  uint32_t HashKey() const final { return Rules::Hash(curKey); }
  bool KeyMatches(const HashNode* node) const final {
    return Rules::Matches(*EntryOf(node), curKey);
  }
  void StoreData(HashNode* node) final {
    // An entry that is its own node was made from the current entry by NewNode.
    if constexpr (!EntryIsNode) *EntryOf(node) = curEntry;
  }
  uint16_t DataSize() const final { return EntryIsNode ? sizeof(Entry*) : sizeof(Entry); }

  // The current key; lookups set it from const operations too.
  mutable Key curKey{};
  // The current entry: the value to store, or the entry that is to become a node.
  std::conditional_t<EntryIsNode, Entry*, Entry> curEntry{};
};

}  // namespace quorex
