// TextBuffer: a growable heap text with a 16-bit length, for every text longer than a short
// string (labels and formulas in cells, the line editor's text, texts handed on by a copy).
//
// The buffer owns its characters. Capacity is 0 or a multiple of 16 and never shrinks; the
// longest text is MaxLength characters. Growing goes through the allocation path and can
// fail; a failed change leaves the text as it was (except Assign, which empties it).
// Positions count from 1. Any byte value may be held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorex {

class ObjectStream;

class TextBuffer {
 public:
  // The largest length whose capacity (rounded up to 16) still fits in 16 bits.
  static constexpr uint16_t MaxLength = 65520;

  // An empty buffer: length 0, capacity 0, no data.
  TextBuffer() = default;
  ~TextBuffer();
  TextBuffer(TextBuffer&& other) noexcept;
  TextBuffer& operator=(TextBuffer&& other) noexcept;
  // Copying can fail for lack of memory: use CopyFrom.
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Contents := the n bytes at `bytes`. False (buffer unchanged) when memory runs out or n
  // passes MaxLength.
  bool SetData(const char* bytes, std::size_t n);
  // Contents := s. False when memory runs out; the buffer is then emptied.
  bool Assign(std::string_view s);
  // Contents := the other buffer's characters; false (unchanged) when memory runs out.
  bool CopyFrom(const TextBuffer& other);

  // The first min(255, length) characters.
  std::string AsString() const;
  uint16_t Length() const { return length; }
  uint16_t Capacity() const { return capacity; }
  // The characters from `start`, at most `count` (at most 255) of them and never past the
  // end; empty when start is 0 or past the end.
  std::string Substring(int start, int count) const;
  // The whole text (valid until the next change).
  std::string_view View() const { return std::string_view(data, length); }
  // The character at pos (1 to length); 0 outside the text.
  char Char(int pos) const;

  // Puts s at pos (1 to length + 1; length + 1 appends), moving the characters from pos on to
  // the right. False (unchanged) when memory runs out, the text would pass MaxLength, or pos
  // is outside 1 to length + 1.
  bool Insert(std::string_view s, int pos);
  // Removes min(count, length - pos + 1) characters from pos (1 to length) on; positions
  // outside the text remove nothing.
  void Delete(int pos, int count);
  // Overwrites the character at pos (1 to length); outside the text nothing happens.
  void SetChar(int pos, char ch);

  // Reads the stored form: a 16-bit length n, then n characters. When the room cannot be
  // had, the n characters are read and dropped so that the stream stays in step, and false
  // is returned with the buffer unchanged. A length over MaxLength sets the stream's status
  // TooLong and gives false.
  bool Load(ObjectStream& stream);
  // Writes the 16-bit length, then the characters.
  void Store(ObjectStream& stream) const;

 private:
  // Makes room for n characters, keeping the old ones; false when that cannot be had.
  bool Grow(std::size_t n);
  // Puts a fresh block of room for n characters (at most MaxLength) in place of the old one,
  // holding the `count` characters at `bytes` (which may lie in the old block); false, with
  // nothing changed, when n is too long or the block cannot be had. The length is left as it
  // is.
  bool NewBlock(std::size_t n, const char* bytes, std::size_t count);

  uint16_t length = 0;
  uint16_t capacity = 0;
  char* data = nullptr;
};

}  // namespace quorex
