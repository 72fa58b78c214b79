/*
 * Exercises the growable text through its public calls: capacity steps, the length limit, editing
 * at positions counted from 1, inserting a text into itself, refused allocations and the stored
 * form. Tests mostly build a text with Holding, change it, then compare View, Length and Capacity.
 * The stream tests write with Store and hand the bytes to a second stream for Load. Texts needed
 * under forced allocation failure are built before FailAll is called, since building them
 * allocates too.
 */
#include "cells/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "cells/object_stream.h"
#include "base/memory.h"

namespace quorex {
namespace {

// The class cannot be copied, so the local is moved out or built in place, and its block passes to
// the caller.
TextBuffer Holding(std::string_view s) {
  TextBuffer buffer;
  EXPECT_TRUE(buffer.Assign(s));
  return buffer;
}

TEST(TextBufferTest, CapacityGrowsInSixteensAndNeverShrinks) {
  TextBuffer buffer;
  EXPECT_EQ(buffer.Length(), 0);
  EXPECT_EQ(buffer.Capacity(), 0);
  EXPECT_TRUE(buffer.View().empty());

  ASSERT_TRUE(buffer.Assign("a"));
  EXPECT_EQ(buffer.Capacity(), 16);
  ASSERT_TRUE(buffer.Assign(std::string(16, 'b')));
  EXPECT_EQ(buffer.Capacity(), 16);
  // Rounding up gives (17 + 15) & ~15 = 32, while 16 characters give 31 & ~15 = 16 and still fit
  // the first block.
  ASSERT_TRUE(buffer.Assign(std::string(17, 'c')));
  EXPECT_EQ(buffer.Capacity(), 32);
  // An empty text fits the present capacity, so only the length changes and the block stays.
  ASSERT_TRUE(buffer.Assign(""));
  EXPECT_EQ(buffer.Capacity(), 32);
  EXPECT_EQ(buffer.Length(), 0);
}

TEST(TextBufferTest, HoldsAtMostMaxLengthCharacters) {
  TextBuffer buffer;
  // 65520 is 4095 * 16, so rounding leaves it as it is and the capacity still fits in 16 bits.
  const std::string longest(TextBuffer::MaxLength, 'x');
  ASSERT_TRUE(buffer.Assign(longest));
  EXPECT_EQ(buffer.Capacity(), TextBuffer::MaxLength);
  EXPECT_FALSE(buffer.Insert("y", 1));  // one more is refused, text unchanged
  EXPECT_EQ(buffer.Length(), TextBuffer::MaxLength);
  EXPECT_EQ(buffer.Char(1), 'x');

  TextBuffer other = Holding("keep");
  // The length is refused before a block is taken or a character is copied.
  EXPECT_FALSE(other.SetData(longest.data(), TextBuffer::MaxLength + 1));
  EXPECT_EQ(other.View(), "keep");
}

TEST(TextBufferTest, InsertDeleteAndSubstring) {
  TextBuffer buffer = Holding("xyz");
  ASSERT_TRUE(buffer.Insert("ab", 1));
  EXPECT_EQ(buffer.View(), "abxyz");
  buffer = Holding("xyz");
  // Position 4 is length + 1: no characters move and the text is appended.
  ASSERT_TRUE(buffer.Insert("ab", 4));
  EXPECT_EQ(buffer.View(), "xyzab");
  EXPECT_FALSE(buffer.Insert("q", 7));  // past length + 1
  EXPECT_EQ(buffer.View(), "xyzab");

  buffer = Holding("abcdef");
  // The count is cut to min(10, 6 - 2 + 1) = 5.
  buffer.Delete(2, 10);
  EXPECT_EQ(buffer.View(), "a");
  buffer = Holding("abcdef");
  buffer.Delete(6, 1);
  EXPECT_EQ(buffer.View(), "abcde");
  buffer.Delete(9, 1);  // outside: nothing
  EXPECT_EQ(buffer.View(), "abcde");

  buffer = Holding("abcdef");
  EXPECT_EQ(buffer.Substring(4, 10), "def");
  EXPECT_EQ(buffer.Substring(7, 1), "");
  EXPECT_EQ(buffer.Substring(1, 2), "ab");
  buffer.SetChar(1, 'Z');
  buffer.SetChar(7, 'Q');  // outside: nothing
  EXPECT_EQ(buffer.View(), "Zbcdef");
}

TEST(TextBufferTest, InsertOfItsOwnTextWhileGrowing) {
  // Sixteen characters fill the block, so inserting two more needs a new one. The inserted view
  // points into the old block, which is released during growth, so Insert has to copy it first.
  TextBuffer buffer = Holding(std::string(15, 'a') + "b");
  ASSERT_EQ(buffer.Capacity(), 16);
  const std::string_view own = buffer.View().substr(14, 2);  // "ab", inside the buffer
  ASSERT_TRUE(buffer.Insert(own, 1));
  EXPECT_EQ(buffer.Capacity(), 32);
  EXPECT_EQ(buffer.View(), "ab" + std::string(15, 'a') + "b");
}

TEST(TextBufferTest, StringFormsAreCutTo255) {
  const TextBuffer buffer = Holding(std::string(200, 'a') + std::string(100, 'b'));
  EXPECT_EQ(buffer.AsString(), std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_EQ(buffer.Substring(1, 300).size(), 255u);
}

TEST(TextBufferTest, FailedGrowthKeepsTheTextExceptForAssign) {
  TextBuffer buffer = Holding("short");
  TextBuffer source = Holding(std::string(40, 's'));
  AllocFailureScope failures;
  failures.FailAll();

  EXPECT_FALSE(buffer.SetData("a longer text than sixteen", 26));
  EXPECT_EQ(buffer.View(), "short");
  // 5 + 20 = 25 characters pass the capacity of 16, so this has to allocate.
  EXPECT_FALSE(buffer.Insert(std::string(20, 'i'), 1));
  EXPECT_EQ(buffer.View(), "short");
  EXPECT_FALSE(buffer.CopyFrom(source));
  EXPECT_EQ(buffer.View(), "short");
  EXPECT_TRUE(buffer.Insert("!", 6));  // fits the capacity: no allocation needed
  EXPECT_EQ(buffer.View(), "short!");

  EXPECT_FALSE(buffer.Assign(std::string(30, 'x')));
  EXPECT_EQ(buffer.Length(), 0);
  // Assign empties the text by its length alone and keeps the old block.
  EXPECT_EQ(buffer.Capacity(), 16);
}

TEST(TextBufferTest, StoredFormIsLengthThenCharacters) {
  ObjectStream out;
  Holding("abc").Store(out);
  const std::vector<uint8_t> bytes(out.Bytes().begin(), out.Bytes().end());
  // The length word is stored low byte first, hence 3, 0.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 'a', 'b', 'c'}));

  ObjectStream in(out.Bytes());
  TextBuffer loaded;
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.View(), "abc");
  EXPECT_EQ(in.status(), StreamStatus::Ok);
}

TEST(TextBufferTest, LoadWithoutMemoryConsumesExactlyItsBytes) {
  ObjectStream out;
  Holding(std::string(40, 't')).Store(out);
  // Reading this word back shows that Load passed over the 2 length bytes and all 40 characters,
  // no more and no less.
  out.WriteWord(0xBEEF);  // the next object in the stream
  ObjectStream in(out.Bytes());

  TextBuffer loaded = Holding("old");
  {
    AllocFailureScope failures;
    failures.FailAll();
    EXPECT_FALSE(loaded.Load(in));
  }
  EXPECT_EQ(loaded.View(), "old");
  EXPECT_EQ(in.ReadWord(), 0xBEEF);
  EXPECT_EQ(in.status(), StreamStatus::Ok);
}

}  // namespace
}  // namespace quorex
