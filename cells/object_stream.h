// ObjectStream: the byte stream sheets are written through and read from, over a file or
// over a memory buffer, with a sticky status and the registered kinds of stored objects.
//
// The first error sets `status` (a StreamStatus, and `errorInfo`) and stays until the stream
// is closed: afterwards Write does nothing and Read yields zeros. All numbers are
// little-endian.
//
// Stored objects are cells (cells/cell.h): PutObject writes a 2-byte type id and the kind's
// bytes; GetObject reads them back through the kind's load function. Kinds are registered
// once at start-up (RegisterCellKinds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <typeinfo>

#include "base/byte_sink.h"
#include "base/memory.h"
#include "base/real.h"

namespace quorex {

class Cell;

// What the stream met first. The values are the stream's own error codes.
enum class StreamStatus : int16_t {
  Ok = 0,
  SystemError = -1,  // the system refused a read or write (errorInfo: its error number)
  OpenError = -2,    // the file cannot be opened or created (errorInfo: the error number)
  ReadError = -3,    // fewer bytes were there than asked for
  WriteError = -4,   // fewer bytes were written than given (disk full, or no memory)
  GetError = -5,     // GetObject met a type id of no registered kind (errorInfo: the id)
  PutError = -6,     // PutObject was given an object of an unregistered kind
  TooLong = -7,      // a stored text is longer than a text may be (errorInfo: its length)
  NoMemory = 203,    // memory ran out while rebuilding what was read
};

class ObjectStream {
 public:
  // A stream reading the named file (a POSIX path used as given), opened for reading only.
  // Only a regular file is read: a missing or unreadable file, a directory, a device or a
  // FIFO gives the status OpenError at once (errorInfo: the error number), without waiting,
  // and nothing can be read.
  explicit ObjectStream(std::string_view fileName);
  // A stream writing through `sink` (which must outlive it), in pieces of up to 64 KiB; a
  // failing write of the sink sets WriteError. The bytes still buffered go out at Done. No
  // memory for the buffer sets NoMemory.
  explicit ObjectStream(ByteSink& sink);
  // An empty memory stream to write into; Bytes() then gives what was written.
  ObjectStream();
  // A memory stream reading the given bytes (not copied: they must outlive the stream).
  explicit ObjectStream(std::span<const uint8_t> bytes);
  // Closes the stream (Done).
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  // Writes what is still buffered (to the sink) and closes the file; a failing write sets the
  // status. The status stays readable afterwards. A memory stream keeps its bytes. A sink is
  // not finished here: its owner commits it (base/safe_file.h) and counts that result too.
  void Done();

  StreamStatus status() const { return status_; }
  uint16_t errorInfo() const { return errorInfo_; }
  // Records an error (the first one counts); from then on nothing is read or written.
  void Error(StreamStatus code, uint16_t info);

  // Reads n bytes into buffer. When the status is not 0, or the bytes are not all there,
  // the n bytes are set to 0 (and the error recorded when it is new).
  void Read(void* buffer, std::size_t n) {
    if (static_cast<std::size_t>(readLimit - readCursor) >= n) {
      if (n != 0) std::memcpy(buffer, readCursor, n);
      readCursor += n;
      return;
    }
    ReadMore(buffer, n);
  }
  // Writes n bytes; nothing while the status is not 0.
  void Write(const void* buffer, std::size_t n) {
    if (static_cast<std::size_t>(writeLimit - writeCursor) >= n) {
      if (n != 0) std::memcpy(writeCursor, buffer, n);
      writeCursor += n;
      return;
    }
    WriteMore(buffer, n);
  }
  // Reads n bytes and drops them.
  void Skip(std::size_t n);
  // Makes up to n of the bytes still to be read readable at once and gives them, without
  // reading them: fewer at the end of the bytes, none after an error. A file stream grows its
  // buffer for them, asking for the memory quietly; without it, only what the buffer holds
  // already is given. For a reader that looks over many objects before it reads them (the
  // cells, placed in the order of their positions); Skip then reads past what it used.
  std::span<const uint8_t> ReadAhead(std::size_t n);

  uint8_t ReadByte() {
    uint8_t b;
    Read(&b, 1);
    return b;
  }
  uint16_t ReadWord() {
    uint8_t b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  int32_t ReadLong() {
    uint8_t b[4];
    Read(b, 4);
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                uint32_t{b[3]} << 24);
  }
  // A 10-byte extended real.
  Real ReadReal();
  void WriteByte(uint8_t value) { Write(&value, 1); }
  void WriteWord(uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(b, 2);
  }
  void WriteLong(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
  }
  void WriteReal(Real value);

  // Writes the object's type id and its bytes; a null object is the type id 0 alone. An
  // unregistered kind sets PutError and writes nothing.
  void PutObject(const Cell* object);
  // Reads a type id and the object after it. 0 gives null; an unknown id sets GetError and gives
  // null; otherwise the kind's load function's result (null when it failed).
  Owned<Cell> GetObject();

  // Bytes still there to read (a file's unread rest, a memory stream's), 0 when unknown or
  // after an error. Readers use it to bound what a count read from the stream may make them
  // allocate.
  std::size_t Remaining() const;

  // The bytes written to a memory stream so far (empty for other streams).
  std::span<const uint8_t> Bytes() const {
    if (!ownsMemory) return {};
    return {base, static_cast<std::size_t>(writeCursor - base)};
  }

 private:
  // The slow paths of Read and Write: the window is too small (or closed by an error).
  void ReadMore(void* buffer, std::size_t n);
  void WriteMore(const void* buffer, std::size_t n);
  // Writes the file buffer's bytes out and empties it.
  void FlushWrites();
  // Refills the file buffer; false at the end of the file or on an error.
  bool FillReads();

  StreamStatus status_ = StreamStatus::Ok;
  uint16_t errorInfo_ = 0;
  int handle = -1;
  ByteSink* sink = nullptr;  // where a writing file stream's bytes go
  bool writing = false;
  bool isMemory = false;
  bool ownsMemory = false;  // a memory stream being written: `base` is its block

  // The block the windows lie in: the file buffer, or the memory stream's bytes.
  uint8_t* base = nullptr;
  std::size_t baseSize = 0;  // the block's size (a memory stream: its capacity or length)
  // The bytes that can be read at once, and the room that can be written at once; both
  // empty when the stream goes the other way, and closed by an error.
  const uint8_t* readCursor = nullptr;
  const uint8_t* readLimit = nullptr;
  uint8_t* writeCursor = nullptr;
  uint8_t* writeLimit = nullptr;
};

// A stored kind: its type id, the class it is, its load function (null when memory ran out,
// after setting the stream's status) and its store function.
using LoadObjectFunc = Owned<Cell> (*)(ObjectStream& stream);
using StoreObjectFunc = void (*)(const Cell& object, ObjectStream& stream);

// Registers a kind under a type id (not 0). False when the id or the class is already
// registered differently or the table of kinds is full; registering the same again is true.
bool RegisterType(uint16_t typeId, const std::type_info& type, LoadObjectFunc load,
                  StoreObjectFunc store);

}  // namespace quorex
