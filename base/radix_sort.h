// RadixSort: the stable sort by a 32-bit key that the sheet's large sorts share (cells by
// position after a load, table nodes by hash, formula index entries by position), where a
// comparison sort would take several times as long. Sorts in place between two arrays the
// caller owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quorex {

// Sorts items[0 .. n) by key(item), a uint32_t, keeping the order of items with equal keys: a
// pass per byte of the key from the lowest, moving the items between `items` and `spare` (room
// for n), skipped when every key has the same byte there (the counts of all bytes are taken in
// one reading). Returns where the sorted items are: items or spare.
template <class T, class Key>
T* RadixSort(T* items, T* spare, std::size_t n, Key key) {
  constexpr int Bytes = sizeof(uint32_t);
  std::size_t counts[Bytes][256] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t k = key(items[i]);
    for (int b = 0; b < Bytes; ++b) ++counts[b][(k >> (8 * b)) & 0xFF];
  }
  T* from = items;
  T* to = spare;
  for (int b = 0; b < Bytes && n > 0; ++b) {
    const int shift = 8 * b;
    std::size_t* const count = counts[b];
    if (count[(key(from[0]) >> shift) & 0xFF] == n) continue;  // one value: no move
    std::size_t start = 0;
    for (int v = 0; v < 256; ++v) start += std::exchange(count[v], start);
    for (std::size_t i = 0; i < n; ++i) to[count[(key(from[i]) >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

}  // namespace quorex
