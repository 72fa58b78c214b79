// Small shared helpers: the minimum and maximum of two numbers, a byte comparison, and the
// existence test for a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorex {

// The smaller of two numbers; on a tie the first.
constexpr int32_t Min(int32_t a, int32_t b) { return b < a ? b : a; }
// The larger of two numbers; on a tie the first.
constexpr int32_t Max(int32_t a, int32_t b) { return b > a ? b : a; }

// True when the first `count` bytes at `a` and `b` are equal; true for count 0.
bool BytesEqual(const void* a, const void* b, std::size_t count);

// True when the name (a POSIX path, used exactly as typed) names any directory entry: a file,
// a directory or anything else. A name with wildcards is true when anything matches. Any
// failure of the search gives false.
bool FileExists(std::string_view name);

}  // namespace quorex
