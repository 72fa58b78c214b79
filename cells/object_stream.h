// ObjectStream: the byte stream sheets are written through and read from, over a file or
// over a memory buffer, with a sticky status and the registered kinds of stored objects.
//
// The first error sets `status` (and `errorInfo`) and stays until the stream is closed:
// afterwards Write does nothing and Read yields zeros. All numbers are little-endian.
//
// Status codes:
//   -1 the system refused a read or write (errorInfo: its error number)
//   -2 the file cannot be opened or created (errorInfo: the system's error number)
//   -3 fewer bytes were there than asked for
//   -4 fewer bytes were written than given (disk full, or no memory for a memory stream)
//   -5 GetObject met a type id of no registered kind (errorInfo: the id)
//   -6 PutObject was given an object of an unregistered kind
//   203 memory ran out while rebuilding what was read
//
// Stored objects are cells (cells/cell.h): PutObject writes a 2-byte type id and the kind's
// bytes; GetObject reads them back through the kind's load function. Kinds are registered
// once at start-up (RegisterCellKinds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <typeinfo>

#include "console/base/memory.h"
#include "console/base/real.h"

namespace quorex {

class Cell;

inline constexpr int16_t StreamOk = 0;
inline constexpr int16_t StreamError = -1;
inline constexpr int16_t StreamOpenError = -2;
inline constexpr int16_t StreamReadError = -3;
inline constexpr int16_t StreamWriteError = -4;
inline constexpr int16_t StreamGetError = -5;
inline constexpr int16_t StreamPutError = -6;
inline constexpr int16_t StreamNoMemory = 203;

enum class StreamMode : uint8_t {
  Create,  // a new file, or an existing one emptied, for saving
  Open,    // an existing file opened for reading and writing, for loading
};

class ObjectStream {
 public:
  // A stream over the named file. When opening fails the status is -2 and nothing can be
  // read or written. A Create stream is only written, an Open stream only read.
  ObjectStream(std::string_view fileName, StreamMode mode);
  // An empty memory stream to write into; Bytes() then gives what was written.
  ObjectStream();
  // A memory stream reading the given bytes (not copied: they must outlive the stream).
  explicit ObjectStream(std::span<const uint8_t> bytes);
  // Closes the stream (Done).
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  // Writes what is still buffered and closes the file; a failing write sets the status.
  // The status stays readable afterwards. A memory stream keeps its bytes.
  void Done();

  int16_t status() const { return status_; }
  uint16_t errorInfo() const { return errorInfo_; }
  // Records an error (the first one counts).
  void Error(int16_t code, uint16_t info);

  // Reads n bytes into buffer. When the status is not 0, or the bytes are not all there,
  // the n bytes are set to 0 (and the error recorded when it is new).
  void Read(void* buffer, std::size_t n);
  // Writes n bytes; nothing while the status is not 0.
  void Write(const void* buffer, std::size_t n);
  // Reads n bytes and drops them.
  void Skip(std::size_t n);

  uint8_t ReadByte();
  uint16_t ReadWord();
  int32_t ReadLong();
  // A 10-byte extended real.
  Real ReadReal();
  void WriteByte(uint8_t value);
  void WriteWord(uint16_t value);
  void WriteLong(int32_t value);
  void WriteReal(Real value);

  // Writes the object's type id and its bytes; a null object is the type id 0 alone. An
  // unregistered kind sets -6 and writes nothing.
  void PutObject(const Cell* object);
  // Reads a type id and the object after it. 0 gives null; an unknown id sets -5 and gives
  // null; otherwise the kind's load function's result (null when it failed).
  Owned<Cell> GetObject();

  // The bytes written to a memory stream so far (empty for a file stream).
  std::span<const uint8_t> Bytes() const { return {memory, memorySize}; }

 private:
  void FlushWrites();
  bool FillReads();

  int16_t status_ = StreamOk;
  uint16_t errorInfo_ = 0;
  int handle = -1;
  bool writing = false;

  // File streams: a buffer of buffered bytes, for reading or for writing.
  uint8_t* buffer = nullptr;
  std::size_t bufferFill = 0;  // bytes held
  std::size_t bufferPos = 0;   // next byte to read

  // Memory streams: the bytes (owned when writing), their size and the read position.
  bool isMemory = false;
  bool ownsMemory = false;
  uint8_t* memory = nullptr;
  std::size_t memorySize = 0;
  std::size_t memoryCapacity = 0;
  std::size_t memoryPos = 0;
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
