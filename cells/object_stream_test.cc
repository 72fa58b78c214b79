/*
 * Drives ObjectStream over memory, sinks and files, checking both the bytes it produces and the
 * status it ends with. The memory tests write into one stream, compare its bytes and often let a
 * second stream read that same block. The file tests write through a SafeFile, where Done has to
 * come before Commit because the stream's last bytes reach the file only at Done. The table of
 * registered kinds is shared by the whole process, so each test that needs cells registers them
 * itself, which may be repeated.
 */
#include "cells/object_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/safe_file.h"
#include "cells/cell.h"

namespace quorex {
namespace {

// Copies the bytes, so the result stays good when a later write moves the stream to a larger
// block.
std::vector<uint8_t> BytesOf(const ObjectStream& stream) {
  return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}

// A file name in a fresh directory, removed afterwards.
class StreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string and not a literal.
    std::string pattern = ::testing::TempDir() + "quorex-stream-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Only the name is made here; a test that writes no file finds it missing.
    name = dir + "/SHEET.QXS";
  }
  // rmdir takes only an empty directory, so the file goes first, and a test that makes other
  // entries must remove them itself.
  void TearDown() override {
    std::remove(name.c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir, name;
};

TEST(ObjectStreamTest, NumbersAreLittleEndian) {
  ObjectStream out;
  out.WriteByte(0xAB);
  out.WriteWord(0x1234);
  out.WriteLong(-2);
  // As a 10-byte extended real, 2 is a mantissa with only its top bit set (0x80 in the eighth
  // byte) and the exponent 16383 + 1 = 0x4000, low byte first.
  out.WriteReal(2);
  EXPECT_EQ(BytesOf(out), (std::vector<uint8_t>{0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                                0, 0, 0, 0, 0x80, 0x00, 0x40}));
  // The reader borrows the writer's block, so `out` must stay alive and unwritten while `in` is
  // used.
  ObjectStream in(out.Bytes());
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadWord(), 0x1234);
  EXPECT_EQ(in.ReadLong(), -2);
  EXPECT_EQ(in.ReadReal(), 2);
  EXPECT_EQ(in.status(), StreamStatus::Ok);
}

TEST(ObjectStreamTest, AShortReadGivesZerosAndEveryLaterReadToo) {
  const uint8_t bytes[] = {1, 2, 3};
  ObjectStream in(bytes);
  EXPECT_EQ(in.ReadWord(), 0x0201);
  EXPECT_EQ(in.ReadWord(), 0);  // one byte left: the whole read is zeros
  EXPECT_EQ(in.status(), StreamStatus::ReadError);
  EXPECT_EQ(in.errorInfo(), 0);
  // The byte 3 is not handed out late: the failed read used it up.
  EXPECT_EQ(in.ReadByte(), 0);
  EXPECT_EQ(in.status(), StreamStatus::ReadError);
}

TEST(ObjectStreamTest, TheFirstErrorStaysAndStopsWrites) {
  ObjectStream out;
  out.WriteByte(1);
  out.Error(StreamStatus::NoMemory, 0);
  out.Error(StreamStatus::ReadError, 7);
  // Error closed the write window, so this goes to WriteMore, which returns at once; the byte
  // written earlier stays in the block.
  out.WriteByte(2);
  EXPECT_EQ(out.status(), StreamStatus::NoMemory);
  EXPECT_EQ(BytesOf(out), (std::vector<uint8_t>{1}));
}

TEST(ObjectStreamTest, AMemoryStreamWithoutMemoryReportsAShortWrite) {
  ObjectStream out;
  // An empty memory stream owns no block until its first write, so the failure falls in WriteMore,
  // which reports WriteError and not NoMemory.
  AllocFailureScope failures;
  failures.FailAll();
  out.WriteWord(5);
  EXPECT_EQ(out.status(), StreamStatus::WriteError);
  EXPECT_TRUE(out.Bytes().empty());
}

TEST(ObjectStreamTest, ObjectsByRegisteredKind) {
  RegisterCellKinds();
  ObjectStream out;
  out.PutObject(nullptr);
  const RepeatCell repeat({1, 2}, '#');
  out.PutObject(&repeat);
  // The null object is the id 0 alone; the repeat cell is the id 0x03EB (1003), its column, its
  // row and its character.
  EXPECT_EQ(BytesOf(out), (std::vector<uint8_t>{0, 0, 0xEB, 0x03, 1, 0, 2, 0, '#'}));

  ObjectStream in(out.Bytes());
  EXPECT_EQ(in.GetObject(), nullptr);
  // GetObject gives null both for a stored null and for a failure; the status tells them apart.
  EXPECT_EQ(in.status(), StreamStatus::Ok);
  const Owned<Cell> cell = in.GetObject();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Kind(), CellKind::Repeat);
  EXPECT_EQ(cell->pos, (CellPos{1, 2}));
}

TEST(ObjectStreamTest, UnknownKindsAreErrors) {
  RegisterCellKinds();
  const uint8_t unknown[] = {0xD2, 0x04, 1, 2, 3};  // type id 1234
  ObjectStream in(unknown);
  EXPECT_EQ(in.GetObject(), nullptr);
  EXPECT_EQ(in.status(), StreamStatus::GetError);
  EXPECT_EQ(in.errorInfo(), 1234);

  ObjectStream out;
  out.PutObject(sharedEmptyCell);  // the empty cell is never stored
  EXPECT_EQ(out.status(), StreamStatus::PutError);
  // PutObject looks the kind up before it writes the id, so a refused object leaves no half
  // record.
  EXPECT_TRUE(out.Bytes().empty());
}

TEST(ObjectStreamTest, RegisteringIsOnceForEachIdAndKind) {
  RegisterCellKinds();
  RegisterCellKinds();
  auto load = [](ObjectStream&) -> Owned<Cell> { return nullptr; };
  auto store = [](const Cell&, ObjectStream&) {};
  // Each of these calls is refused before the table changes, so the stub functions never reach the
  // kinds other tests use.
  EXPECT_FALSE(RegisterType(1000, typeid(Cell), load, store));       // id taken
  EXPECT_FALSE(RegisterType(2000, typeid(ValueCell), load, store));  // kind taken
  EXPECT_FALSE(RegisterType(0, typeid(Cell), load, store));          // 0 is never an id
}

TEST_F(StreamFileTest, WrittenFileReadsBack) {
  {
    // Declared before the stream so that it is destroyed after it: the stream's destructor may
    // still write to its sink.
    SafeFile file;
    ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
    ObjectStream out(file);
    ASSERT_EQ(out.status(), StreamStatus::Ok);
    // The 400000 bytes make six full buffers of 65536 and a rest of 6784, which goes out at Done.
    for (int i = 0; i < 100000; ++i) out.WriteLong(i);  // more than one buffer
    out.Done();
    EXPECT_EQ(out.status(), StreamStatus::Ok);
    EXPECT_TRUE(file.Commit().ok());
  }
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 400000);
  ObjectStream in(name);
  ASSERT_EQ(in.status(), StreamStatus::Ok);
  EXPECT_EQ(in.Remaining(), 400000u);
  EXPECT_EQ(in.ReadLong(), 0);
  // The file offset is already a buffer ahead, so Remaining adds back what is buffered: 400000 -
  // 65536 + 65532 when the first read fills the buffer.
  EXPECT_EQ(in.Remaining(), 399996u);
  for (int i = 1; i < 100000; ++i) ASSERT_EQ(in.ReadLong(), i);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(in.ReadByte(), 0);
  EXPECT_EQ(in.status(), StreamStatus::ReadError);
}

// A sink that takes `room` bytes and then refuses.
class FullSink : public ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  // A piece that does not fit is refused whole and leaves the room unchanged.
  bool Write(const void*, std::size_t n) override {
    if (n > room_) return false;
    room_ -= n;
    return true;
  }

 private:
  std::size_t room_;
};

TEST(ObjectStreamSinkTest, AFailingSinkIsAWriteError) {
  // The 160000 bytes come in pieces of at most 65536: rooms 0 and 100 refuse the first piece, room
  // 65536 takes it and refuses the second.
  for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{65536}}) {
    FullSink sink(room);
    ObjectStream out(sink);
    for (int i = 0; i < 40000; ++i) out.WriteLong(i);
    out.Done();  // the bytes still buffered go out here
    EXPECT_EQ(out.status(), StreamStatus::WriteError) << room;
  }
  FullSink roomy(1 << 20);
  ObjectStream out(roomy);
  for (int i = 0; i < 40000; ++i) out.WriteLong(i);
  out.Done();
  EXPECT_EQ(out.status(), StreamStatus::Ok);
  // Done let go of the sink and emptied the window, so this write finds no target and sets
  // SystemError.
  out.WriteLong(1);  // nothing is written after Done
  EXPECT_NE(out.status(), StreamStatus::Ok);
}

TEST_F(StreamFileTest, OnlyRegularFilesAreRead) {
  ObjectStream missing(name);
  EXPECT_EQ(missing.status(), StreamStatus::OpenError);
  EXPECT_EQ(missing.errorInfo(), ENOENT);
  EXPECT_EQ(missing.ReadWord(), 0);
  // The read gave zeros without replacing the first error by ReadError.
  EXPECT_EQ(missing.status(), StreamStatus::OpenError);

  ObjectStream directory(dir);
  EXPECT_EQ(directory.status(), StreamStatus::OpenError);
  // Opening a directory for reading succeeds; it is the file type check after it that refuses it.
  EXPECT_EQ(directory.errorInfo(), EISDIR);

  // A FIFO without a writer is refused at once instead of waiting for one.
  const std::string fifo = dir + "/PIPE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    ObjectStream pipe(fifo);
    EXPECT_EQ(pipe.status(), StreamStatus::OpenError);
  }
  // TearDown removes only `name`, and the directory must be empty by then.
  std::remove(fifo.c_str());
  ObjectStream device("/dev/zero");
  EXPECT_EQ(device.status(), StreamStatus::OpenError);
}

TEST_F(StreamFileTest, AReadOnlyFileIsRead) {
  {
    SafeFile file;
    ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
    file.Write("\x01\x02", 2);
    ASSERT_TRUE(file.Commit().ok());
  }
  // Removing the file later still works, since that needs write permission on the directory, not
  // on the file.
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  ObjectStream in(name);
  EXPECT_EQ(in.status(), StreamStatus::Ok);
  EXPECT_EQ(in.ReadWord(), 0x0201);
}

TEST(ObjectStreamFullDiskTest, AFullDiskIsAWriteError) {
  // Every write to /dev/full fails as on a full disk; systems without the device skip the test.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  SafeFile file;
  ASSERT_TRUE(file.Open("/dev/full", WriteMode::Direct).ok());
  ObjectStream out(file);
  ASSERT_EQ(out.status(), StreamStatus::Ok);
  for (int i = 0; i < 40000; ++i) out.WriteLong(i);  // more than the stream's buffer
  out.Done();
  EXPECT_EQ(out.status(), StreamStatus::WriteError);
  EXPECT_EQ(file.Commit().status, FileStatus::DiskFull);

  // A few bytes wait in the file's own buffer: the failure shows at Commit.
  SafeFile small;
  ASSERT_TRUE(small.Open("/dev/full", WriteMode::Direct).ok());
  ObjectStream few(small);
  few.WriteLong(1);
  few.Done();
  // Done alone does not prove that the bytes arrived: the caller has to check the stream's status
  // and the result of Commit.
  EXPECT_EQ(small.Commit().status, FileStatus::DiskFull);
}

}  // namespace
}  // namespace quorex
