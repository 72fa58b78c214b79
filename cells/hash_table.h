// HashTable: the one chained container of the cell model, base of the four sheet tables.
//
// The table owns an array of chains of nodes and does add, replace, delete, find and
// iterate; the derived table supplies the key, its hash, the comparison and the data layout
// through the virtual operations, working in the "current entry" style: a public operation of
// the derived table fills its own current-key (and data) fields, then calls one base
// operation, which reaches key and data only through the virtuals. The sheet tables get those
// virtuals, the current entry and typed access from one piece, KeyedTable (cells/keyed_table.h).
//
// A node is a HashNode link followed by DataSize() bytes of data, one block from the
// allocation path. The table owns its nodes, never what their data points to. A derived table
// may keep its links inside its entries instead (the cell table does: every cell carries its
// own link), by supplying NewNode/FreeNode/CopyData; such a table empties its chains in its
// own destructor.
//
// Chain choice: a fixed table (the default) keeps its chain count and takes HashKey() as 16
// bits (a larger hash wraps) mod the chain count. A growing table takes all 32 bits, scaled to
// its chain count (so chains come in hash order), and doubles its chains (rehashing, keeping
// each chain's order) when its entries outnumber twice the chains, so chains stay short at
// every size.
//
// Iteration (First/Next) visits chains in increasing number and, within a chain, nodes oldest
// first. Its cursor lives in the table: one iteration at a time. Adding during an iteration is
// allowed (a growing table does not grow until the iteration ends); deleting the cursor's node
// ends the iteration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorex {

struct HashNode {
  HashNode* next = nullptr;
};

class HashTable {
 public:
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;

  // False when the chain array could not be allocated: the table does not exist and must
  // not be used (its owner fails to construct).
  bool Valid() const { return buckets != nullptr; }
  // Number of nodes in the table.
  int32_t Count() const { return count; }
  // Number of chains.
  uint32_t BucketCount() const { return bucketCount; }
  // Grows with every change of the table's contents (a node added, replaced or deleted, the
  // table emptied, another table's contents moved in), never otherwise: while it stays the
  // same, everything read from the table earlier still holds. (A write through an entry
  // pointer that a derived table hands out is not seen: such a writer goes through the
  // table's own operations instead.)
  uint64_t Changes() const { return changes; }

 protected:
  enum class Growth : uint8_t { Fixed, Doubling };

  // Allocates `chains` empty chains (at least 1); on failure the table is not Valid.
  explicit HashTable(uint16_t chains, Growth growth = Growth::Fixed);
  // Frees every node with Release and the chain array. A table with its own node storage
  // empties its chains before this runs.
  virtual ~HashTable();
  // Takes over the other's chains and nodes; the other is left not Valid.
  HashTable(HashTable&& other) noexcept;
  HashTable& operator=(HashTable&& other) noexcept;

  // The hash of the current key.
  virtual uint32_t HashKey() const = 0;
  // True when the node's data holds the current key.
  virtual bool KeyMatches(const HashNode* node) const = 0;
  // Writes the current entry into the node's data.
  virtual void StoreData(HashNode* node) = 0;
  // Bytes of data in every node.
  virtual uint16_t DataSize() const = 0;
  // The hash of the key a node holds, for rehashing; only a growing table is asked, and it
  // must supply this. The default answers 0.
  virtual uint32_t NodeHashKey(const HashNode* node) const;
  // A new node for the current entry, or null when memory runs out. The default allocates
  // a link plus DataSize() bytes.
  virtual HashNode* NewNode();
  // Gives back a node the table no longer holds. The default releases it.
  virtual void FreeNode(HashNode* node);
  // Copies a node's data (DataSize() bytes) to out. The default copies the bytes after the
  // link.
  virtual void CopyData(const HashNode* node, void* out) const;

  // Files n nodes the derived table made (nodeAt(i) for i from 0 to n - 1) into this table
  // while it is empty, each chain in hash order, without walking a chain; their NodeHashKeys
  // must all differ. The list they are sorted in is asked for quietly: false, with nothing
  // filed, without it or when the table is not empty or not Valid.
  template <class NodeAt>
  bool LinkAllInHashOrder(int32_t n, NodeAt nodeAt) {
    if (count != 0 || n <= 0 || buckets == nullptr) return false;
    MovedNodes moved(n);
    if (!moved.Valid()) return false;
    for (int32_t i = 0; i < n; ++i) {
      HashNode* const node = nodeAt(i);
      moved.items[moved.size++] = MovedNode{NodeHashKey(node), node};
    }
    Reserve(n);
    LinkSorted(moved);
    curNode = nullptr;
    curBucket = 0;
    ++changes;
    return true;
  }

  // The data bytes after a node's link.
  static void* NodeData(HashNode* node) { return node + 1; }
  static const void* NodeData(const HashNode* node) { return node + 1; }

  // Appends a node for the current entry at the end of its chain (no search for an equal
  // key). False, and nothing changed, when memory runs out.
  bool Add();
  enum class AddResult : uint8_t { Added, Present, NoMemory };
  // Add, unless a node matching the current key is already there (then nothing changes).
  AddResult AddUnique();
  // Add and AddUnique for a table that keeps each chain in the order of NodeHashKey: the
  // node goes before the first one with a larger hash. A growing table whose keys all hash
  // apart then iterates in hash order whatever order the nodes came in and however often
  // its chains doubled.
  bool AddInHashOrder();
  AddResult AddUniqueInHashOrder();
  // Overwrites the data of the first node matching the current key, or Adds when none does.
  bool Replace();
  // Removes the first node matching the current key. When out is given it receives that
  // node's data, or DataSize() zero bytes when nothing matched.
  void Delete(void* out = nullptr);
  // The first node of the current key's chain that matches, or null.
  HashNode* Find() const;
  // The first node of the chain a hash selects (null for an empty chain or a table that is
  // not Valid): for a derived table's own inlined search, which then compares keys itself.
  HashNode* ChainFor(uint32_t hash) const {
    return buckets == nullptr ? nullptr : buckets[ChainOf(hash)];
  }
  // Visits every node, chain by chain in the order of First/Next, without touching the
  // iteration cursor (an iteration in progress goes on undisturbed). visit must not add or
  // remove nodes.
  template <class Visit>
  void VisitNodes(Visit visit) const {
    // The nodes lie anywhere, a chain holds a few: the walk asks for the chains' nodes some
    // chains ahead, a chain's first node first and its next ones once the node before them
    // has had time to come, so that it waits for memory less than once a node.
    constexpr uint32_t Ahead = 12;
    for (uint32_t i = 0; i < bucketCount; ++i) {
      if (i + Ahead < bucketCount && buckets[i + Ahead] != nullptr) {
        __builtin_prefetch(buckets[i + Ahead]);
      }
      if (i + Ahead / 2 < bucketCount) {
        const HashNode* head = buckets[i + Ahead / 2];
        if (head != nullptr && head->next != nullptr) __builtin_prefetch(head->next);
      }
      if (i + Ahead / 4 < bucketCount) {
        const HashNode* head = buckets[i + Ahead / 4];
        if (head != nullptr && head->next != nullptr && head->next->next != nullptr) {
          __builtin_prefetch(head->next->next);
        }
      }
      for (const HashNode* node = buckets[i]; node != nullptr; node = node->next) visit(node);
    }
  }
  // Starts an iteration over all nodes; null when the table is empty.
  HashNode* First();
  // The next node of the iteration; null when the chains are exhausted (and afterwards).
  HashNode* Next();
  // Removes every node (FreeNode for each); the chain count stays.
  void RemoveAll();
  // Visits every node once and hands those that where(node, hash) answers true for over to
  // `target` (a table of the same kind), filed under the hash it set; the others stay where
  // they are. A moved node goes to the front of its chain, so the target's order is not the
  // order of adding; with inHashOrder it goes before the first node of a larger hash instead,
  // for a table that keeps its chains in hash order. Cannot fail: the target's chains are grown
  // (Reserve) first, and may stay fewer without harm; the list an empty target is filled from
  // in hash order is asked for quietly, and done without. An iteration in progress in either
  // table ends.
  template <class Where>
  void MoveNodesTo(HashTable& target, Where where, bool inHashOrder = false) {
    target.Reserve(target.count + count);
    // Into an empty table in hash order, the moved nodes are gathered with their hashes and
    // linked in sorted, so that no node already moved is read again to find a place (each
    // read a wait for memory). Without memory for the list, each finds its place as below.
    if (inHashOrder && target.count == 0 && count > 0) {
      if (MovedNodes moved(count); moved.Valid()) {
        TakeNodes(where, [&](HashNode* node, uint32_t hash) {
          moved.items[moved.size++] = MovedNode{hash, node};
        });
        target.LinkSorted(moved);
        EndMove(target);
        return;
      }
    }
    TakeNodes(where, [&](HashNode* node, uint32_t hash) {
      HashNode** at = &target.buckets[target.ChainOf(hash)];
      if (inHashOrder) {
        while (*at != nullptr && target.NodeHashKey(*at) < hash) at = &(*at)->next;
      }
      node->next = *at;
      *at = node;
      ++target.count;
    });
    EndMove(target);
  }
  // For the debug checks of a table that keeps its chains in hash order and whose keys hash
  // apart (the cell table): the chain `hash` selects holds only nodes whose NodeHashKey selects
  // it, in strictly increasing order of that hash. ChainsInHashOrder: every chain so, and
  // Count() nodes in all. Each walks at most Count() + 1 nodes, so a chain run in a circle
  // fails too.
  bool ChainInHashOrder(uint32_t hash) const;
  bool ChainsInHashOrder() const;
  // A growing table makes room for `entries` entries at once (its chains are doubled until
  // they are at least half as many), instead of doubling as it fills; quietly less when
  // memory for the chains cannot be had. A fixed table ignores this.
  void Reserve(int32_t entries);

 private:
  // How many chains ahead an iteration asks for the head node.
  static constexpr uint32_t PrefetchDistance = 16;

  // The nodes a move takes out of a table, with the hashes they are to be filed under, and
  // room to sort them: from the quiet allocation path, owned.
  struct MovedNode {
    uint32_t hash;
    HashNode* node;
  };
  class MovedNodes {
   public:
    explicit MovedNodes(int32_t capacity);
    ~MovedNodes();
    MovedNodes(const MovedNodes&) = delete;
    MovedNodes& operator=(const MovedNodes&) = delete;
    bool Valid() const { return items != nullptr; }

    MovedNode* items;   // `size` nodes as they were taken
    MovedNode* sorted;  // as many, for the sort
    int32_t size = 0;
    std::size_t bytes;
  };
  // Takes every node that where(node, hash) answers true for off its chain and hands it to
  // put(node, hash).
  template <class Where, class Put>
  void TakeNodes(Where where, Put put) {
    for (uint32_t i = 0; i < bucketCount; ++i) {
      // The chains' heads are asked for well before they are reached, as in Next.
      if (i + PrefetchDistance < bucketCount) __builtin_prefetch(buckets[i + PrefetchDistance]);
      HashNode** link = &buckets[i];
      while (HashNode* node = *link) {
        uint32_t hash = 0;
        if (!where(node, hash)) {
          link = &node->next;
          continue;
        }
        *link = node->next;
        --count;
        put(node, hash);
      }
    }
  }
  // Files the moved nodes into this empty table, each chain in hash order.
  void LinkSorted(MovedNodes& moved);
  // The end of a move into `target`: both iterations end, both tables changed.
  void EndMove(HashTable& target) {
    curNode = target.curNode = nullptr;
    curBucket = target.curBucket = 0;
    ++changes;
    ++target.changes;
  }

  uint32_t ChainOf(uint32_t hash) const {
    if (growth == Growth::Fixed) return static_cast<uint16_t>(hash) % bucketCount;
    // The hash scaled to the chain count: chains follow the hash's order at every size.
    return static_cast<uint32_t>((uint64_t{hash} * bucketCount) >> 32);
  }
  // The walk of ChainInHashOrder over one chain; adds the nodes it saw to `seen`.
  bool ChainSound(uint32_t chain, int64_t& seen) const;
  // Links a new node for the current entry in at *link (the end of its chain, or before the
  // node *link points at).
  bool Append(HashNode** link);
  // Where a node of the current key goes in a chain kept in hash order: the link to the first
  // node whose hash is not smaller.
  HashNode** HashOrderLink();
  // Doubles the chains when a growing table has outgrown them.
  void MaybeGrow();
  // Doubles the chains, keeping each chain's order; false (quietly, the old chains kept)
  // when memory for the new array cannot be had.
  bool Double();

  uint32_t bucketCount = 0;
  int32_t count = 0;
  HashNode* curNode = nullptr;
  uint32_t curBucket = 0;
  HashNode** buckets = nullptr;
  Growth growth = Growth::Fixed;
  int32_t nextGrowthAt = 0;
  uint64_t changes = 0;
};

}  // namespace quorex
