// EntryTable<Entry>: a HashTable whose nodes each hold one Entry, a plain value the table owns
// (a column's width, a format range). It gives the tables built on it the typed access they
// all need: the entry of a node, iteration over the entries, and the node's data size. The
// derived table still supplies the key: HashKey, KeyMatches and StoreData.
#pragma once

#include <cstdint>

#include "cells/hash_table.h"

namespace quorex {

template <class Entry>
class EntryTable : public HashTable {
 protected:
  using HashTable::HashTable;

  // The entry a node holds.
  static Entry* EntryOf(HashNode* node) { return static_cast<Entry*>(NodeData(node)); }
  static const Entry* EntryOf(const HashNode* node) {
    return static_cast<const Entry*>(NodeData(node));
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

  uint16_t DataSize() const final { return sizeof(Entry); }
};

}  // namespace quorex
