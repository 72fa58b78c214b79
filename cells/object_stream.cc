// Invariants: a file stream has handle >= 0 while open and `buffer` (BufferSize bytes) used
// either for reading (bufferPos <= bufferFill, bytes not yet handed out) or for writing
// (bufferFill bytes not yet written), never both: a stream is opened for saving or for
// loading. A memory stream reads memory[memoryPos .. memorySize) or appends to memory.
// Once status_ is not 0 no byte moves.
#include "cells/object_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <typeindex>

#include "cells/cell.h"
#include "cells/real10.h"

namespace quorex {
namespace {

constexpr std::size_t BufferSize = 64 * 1024;

struct Registration {
  uint16_t typeId = 0;
  const std::type_info* type = nullptr;
  LoadObjectFunc load = nullptr;
  StoreObjectFunc store = nullptr;
};

// The registered kinds: filled at start-up, read afterwards.
constexpr int MaxKinds = 16;
Registration kinds[MaxKinds];
int kindCount = 0;

const Registration* KindOfId(uint16_t typeId) {
  for (int i = 0; i < kindCount; ++i) {
    if (kinds[i].typeId == typeId) return &kinds[i];
  }
  return nullptr;
}

const Registration* KindOfType(const std::type_info& type) {
  for (int i = 0; i < kindCount; ++i) {
    if (*kinds[i].type == type) return &kinds[i];
  }
  return nullptr;
}

}  // namespace

bool RegisterType(uint16_t typeId, const std::type_info& type, LoadObjectFunc load,
                  StoreObjectFunc store) {
  if (typeId == 0 || load == nullptr || store == nullptr) return false;
  const Registration* byId = KindOfId(typeId);
  const Registration* byType = KindOfType(type);
  if (byId != nullptr || byType != nullptr) {
    return byId == byType && byId->load == load && byId->store == store;
  }
  if (kindCount == MaxKinds) return false;
  kinds[kindCount++] = Registration{typeId, &type, load, store};
  return true;
}

ObjectStream::ObjectStream(std::string_view fileName, StreamMode mode) {
  const std::string name(fileName);
  const int flags = mode == StreamMode::Create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
  writing = mode == StreamMode::Create;
  handle = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (handle < 0) {
    Error(StreamOpenError, static_cast<uint16_t>(errno));
    return;
  }
  buffer = static_cast<uint8_t*>(Allocate(BufferSize));
  if (buffer == nullptr) Error(StreamNoMemory, 0);
}

ObjectStream::ObjectStream() : isMemory(true), ownsMemory(true) {}

ObjectStream::ObjectStream(std::span<const uint8_t> bytes)
    : isMemory(true),
      // Read-only use: the bytes are never written through this pointer.
      memory(const_cast<uint8_t*>(bytes.data())),
      memorySize(bytes.size()) {}

ObjectStream::~ObjectStream() {
  Done();
  if (ownsMemory) Release(memory);
}

void ObjectStream::Done() {
  if (handle >= 0) {
    FlushWrites();
    ::close(handle);
    handle = -1;
  }
  Release(buffer);
  buffer = nullptr;
  bufferFill = bufferPos = 0;
}

void ObjectStream::Error(int16_t code, uint16_t info) {
  if (status_ != StreamOk) return;
  status_ = code;
  errorInfo_ = info;
}

void ObjectStream::FlushWrites() {
  std::size_t done = 0;
  while (done < bufferFill && status_ == StreamOk) {
    const ssize_t n = ::write(handle, buffer + done, bufferFill - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error(errno == ENOSPC ? StreamWriteError : StreamError,
            errno == ENOSPC ? 0 : static_cast<uint16_t>(errno));
    } else if (n == 0) {
      Error(StreamWriteError, 0);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  bufferFill = 0;
}

bool ObjectStream::FillReads() {
  bufferPos = bufferFill = 0;
  for (;;) {
    const ssize_t n = ::read(handle, buffer, BufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error(StreamError, static_cast<uint16_t>(errno));
      return false;
    }
    bufferFill = static_cast<std::size_t>(n);
    return n > 0;
  }
}

void ObjectStream::Read(void* out, std::size_t n) {
  auto* bytes = static_cast<uint8_t*>(out);
  if (n == 0) return;
  if (status_ == StreamOk) {
    if (isMemory) {
      if (memorySize - memoryPos >= n) {
        std::memcpy(bytes, memory + memoryPos, n);
        memoryPos += n;
        return;
      }
      memoryPos = memorySize;
      Error(StreamReadError, 0);
    } else if (handle >= 0 && buffer != nullptr && !writing) {
      std::size_t got = 0;
      while (got < n) {
        if (bufferPos == bufferFill && !FillReads()) break;
        const std::size_t take = std::min(n - got, bufferFill - bufferPos);
        std::memcpy(bytes + got, buffer + bufferPos, take);
        bufferPos += take;
        got += take;
      }
      if (got == n) return;
      Error(StreamReadError, 0);
    } else {
      Error(StreamReadError, 0);
    }
  }
  std::memset(bytes, 0, n);
}

void ObjectStream::Write(const void* in, std::size_t n) {
  if (status_ != StreamOk || n == 0) return;
  const auto* bytes = static_cast<const uint8_t*>(in);
  if (isMemory) {
    if (!ownsMemory) {
      Error(StreamWriteError, 0);
      return;
    }
    if (memoryCapacity - memorySize < n) {
      std::size_t capacity = memoryCapacity == 0 ? 4096 : memoryCapacity;
      while (capacity - memorySize < n) capacity *= 2;
      auto* grown = static_cast<uint8_t*>(Allocate(capacity));
      if (grown == nullptr) {
        Error(StreamWriteError, 0);
        return;
      }
      if (memorySize > 0) std::memcpy(grown, memory, memorySize);
      Release(memory);
      memory = grown;
      memoryCapacity = capacity;
    }
    std::memcpy(memory + memorySize, bytes, n);
    memorySize += n;
    return;
  }
  if (handle < 0 || buffer == nullptr || !writing) {
    Error(StreamError, handle < 0 || buffer == nullptr ? 0 : EBADF);
    return;
  }
  while (n > 0 && status_ == StreamOk) {
    const std::size_t take = std::min(n, BufferSize - bufferFill);
    std::memcpy(buffer + bufferFill, bytes, take);
    bufferFill += take;
    bytes += take;
    n -= take;
    if (bufferFill == BufferSize) FlushWrites();
  }
}

void ObjectStream::Skip(std::size_t n) {
  uint8_t scrap[256];
  while (n > 0) {
    const std::size_t take = std::min(n, sizeof scrap);
    Read(scrap, take);
    n -= take;
  }
}

uint8_t ObjectStream::ReadByte() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t ObjectStream::ReadWord() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

int32_t ObjectStream::ReadLong() {
  uint8_t b[4];
  Read(b, 4);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

Real ObjectStream::ReadReal() {
  uint8_t b[10];
  Read(b, 10);
  return DecodeReal(b);
}

void ObjectStream::WriteByte(uint8_t value) { Write(&value, 1); }

void ObjectStream::WriteWord(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Write(b, 2);
}

void ObjectStream::WriteLong(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Write(b, 4);
}

void ObjectStream::WriteReal(Real value) {
  uint8_t b[10];
  EncodeReal(value, b);
  Write(b, 10);
}

void ObjectStream::PutObject(const Cell* object) {
  if (object == nullptr) {
    WriteWord(0);
    return;
  }
  const Registration* kind = KindOfType(typeid(*object));
  if (kind == nullptr) {
    Error(StreamPutError, 0);
    return;
  }
  WriteWord(kind->typeId);
  kind->store(*object, *this);
}

Owned<Cell> ObjectStream::GetObject() {
  const uint16_t typeId = ReadWord();
  if (typeId == 0) return nullptr;
  const Registration* kind = KindOfId(typeId);
  if (kind == nullptr) {
    Error(StreamGetError, typeId);
    return nullptr;
  }
  return kind->load(*this);
}

}  // namespace quorex
