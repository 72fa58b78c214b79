// Invariants: capacity is 0 (and data null) or a multiple of 16 with data holding capacity
// bytes from AllocateFromPool (a sheet holds a text per label and formula: a short one costs
// its capacity and lies beside the texts made before it); length <= capacity; length <=
// MaxLength.
#include "cells/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/memory.h"
#include "cells/object_stream.h"

namespace quorex {

TextBuffer::~TextBuffer() { ReleaseQuietly(data, capacity); }

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : length(other.length), capacity(other.capacity), data(other.data) {
  other.length = other.capacity = 0;
  other.data = nullptr;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) {
    ReleaseQuietly(data, capacity);
    length = other.length;
    capacity = other.capacity;
    data = other.data;
    other.length = other.capacity = 0;
    other.data = nullptr;
  }
  return *this;
}

bool TextBuffer::NewBlock(std::size_t n, const char* bytes, std::size_t count) {
  if (n > MaxLength) return false;
  const std::size_t newCapacity = (n + 15) & ~std::size_t{15};
  char* block = static_cast<char*>(AllocateFromPool(newCapacity));
  if (block == nullptr) return false;
  if (count > 0) std::memcpy(block, bytes, count);
  ReleaseQuietly(data, capacity);
  data = block;
  capacity = static_cast<uint16_t>(newCapacity);
  return true;
}

bool TextBuffer::Grow(std::size_t n) {
  if (n <= capacity) return true;
  return NewBlock(n, data, length);
}

bool TextBuffer::SetData(const char* bytes, std::size_t n) {
  if (n > capacity) {
    // A fresh block: the old characters are not needed, and `bytes` may point into them.
    if (!NewBlock(n, bytes, n)) return false;
  } else if (n > 0) {
    std::memmove(data, bytes, n);
  }
  length = static_cast<uint16_t>(n);
  return true;
}

bool TextBuffer::Assign(std::string_view s) {
  if (SetData(s.data(), s.size())) return true;
  length = 0;
  return false;
}

bool TextBuffer::CopyFrom(const TextBuffer& other) {
  if (&other == this) return true;
  return SetData(other.data, other.length);
}

std::string TextBuffer::AsString() const {
  return std::string(data, std::min<std::size_t>(length, 255));
}

std::string TextBuffer::Substring(int start, int count) const {
  if (start < 1 || start > length || count <= 0) return std::string();
  const int n = std::min({count, 255, length - start + 1});
  return std::string(data + start - 1, n);
}

char TextBuffer::Char(int pos) const {
  if (pos < 1 || pos > length) return 0;
  return data[pos - 1];
}

bool TextBuffer::Insert(std::string_view s, int pos) {
  if (pos < 1 || pos > length + 1) return false;
  if (s.empty()) return true;
  const std::size_t k = s.size();
  const std::size_t newLength = length + k;
  if (newLength > MaxLength) return false;
  // s may be part of this buffer's own text: keep a copy before anything moves.
  std::string copy;
  if (data != nullptr && s.data() >= data && s.data() < data + capacity) {
    copy.assign(s);
    s = copy;
  }
  if (!Grow(newLength)) return false;
  const std::size_t at = static_cast<std::size_t>(pos - 1);
  std::memmove(data + at + k, data + at, length - at);
  std::memcpy(data + at, s.data(), k);
  length = static_cast<uint16_t>(newLength);
  return true;
}

void TextBuffer::Delete(int pos, int count) {
  if (pos < 1 || pos > length || count <= 0) return;
  const int n = std::min(count, length - pos + 1);
  std::memmove(data + pos - 1, data + pos - 1 + n, length - (pos - 1) - n);
  length = static_cast<uint16_t>(length - n);
}

void TextBuffer::SetChar(int pos, char ch) {
  if (pos < 1 || pos > length) return;
  data[pos - 1] = ch;
}

bool TextBuffer::Load(ObjectStream& stream) {
  const uint16_t n = stream.ReadWord();
  if (n > MaxLength) {
    stream.Error(StreamStatus::TooLong, n);
    return false;
  }
  if (!Grow(n)) {
    stream.Skip(n);
    return false;
  }
  stream.Read(data, n);
  length = n;
  return true;
}

void TextBuffer::Store(ObjectStream& stream) const {
  stream.WriteWord(length);
  stream.Write(data, length);
}

}  // namespace quorex
