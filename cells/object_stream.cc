// Invariants: a stream goes one way. A file stream reads (handle >= 0 while open) or writes
// through a sink (sink set until Done); `base` is its buffer of baseSize bytes: when reading,
// [readCursor, readLimit) are the bytes read ahead and not handed out; when writing,
// [base, writeCursor) the bytes not yet handed to the sink and [writeCursor, writeLimit) the
// free room. A memory stream reads [readCursor, readLimit) of
// its caller's bytes, or appends to its own block `base` of baseSize bytes. The window of the
// other direction is empty. Once status_ is not 0 both windows are empty, so the inline fast
// paths move no byte and the slow paths do nothing.
#include "cells/object_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <typeindex>

#include "base/stop_request.h"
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
  // The same class has the same type_info object almost always: try the cheap test first.
  for (int i = 0; i < kindCount; ++i) {
    if (kinds[i].type == &type) return &kinds[i];
  }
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

ObjectStream::ObjectStream(std::string_view fileName) {
  const std::string name(fileName);
  // Not blocking: a FIFO without a writer opens at once, and is refused below.
  handle = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) {
    Error(StreamStatus::OpenError, static_cast<uint16_t>(errno));
    return;
  }
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(handle);
    handle = -1;
    Error(StreamStatus::OpenError, static_cast<uint16_t>(error));
    return;
  }
  base = static_cast<uint8_t*>(Allocate(BufferSize));
  if (base == nullptr) {
    Error(StreamStatus::NoMemory, 0);
    return;
  }
  baseSize = BufferSize;
  readCursor = readLimit = base;
}

ObjectStream::ObjectStream(ByteSink& out) : sink(&out), writing(true) {
  base = static_cast<uint8_t*>(Allocate(BufferSize));
  if (base == nullptr) {
    Error(StreamStatus::NoMemory, 0);
    return;
  }
  baseSize = BufferSize;
  writeCursor = base;
  writeLimit = base + BufferSize;
}

ObjectStream::ObjectStream() : writing(true), isMemory(true), ownsMemory(true) {}

ObjectStream::ObjectStream(std::span<const uint8_t> bytes)
    : isMemory(true), readCursor(bytes.data()), readLimit(bytes.data() + bytes.size()) {}

ObjectStream::~ObjectStream() {
  Done();
  if (ownsMemory) Release(base);
}

void ObjectStream::Done() {
  if (isMemory) return;
  if (sink != nullptr) {
    if (status_ == StreamStatus::Ok) FlushWrites();
    sink = nullptr;
  }
  if (handle >= 0) {
    ::close(handle);
    handle = -1;
  }
  Release(base);
  base = nullptr;
  baseSize = 0;
  readCursor = readLimit = nullptr;
  writeCursor = writeLimit = nullptr;
}

void ObjectStream::Error(StreamStatus code, uint16_t info) {
  if (status_ != StreamStatus::Ok) return;
  status_ = code;
  errorInfo_ = info;
  // Close both windows: every later read and write takes the slow path, which does nothing.
  readLimit = readCursor;
  writeLimit = writeCursor;
}

void ObjectStream::FlushWrites() {
  const auto n = static_cast<std::size_t>(writeCursor - base);
  if (n > 0 && !sink->Write(base, n)) Error(StreamStatus::WriteError, 0);
  writeCursor = base;
  writeLimit = status_ == StreamStatus::Ok ? base + baseSize : writeCursor;
}

bool ObjectStream::FillReads() {
  // A stop request (the terminal gone) ends a long read as a read error would.
  if (StopRequested()) {
    Error(StreamStatus::ReadError, 0);
    return false;
  }
  for (;;) {
    const ssize_t n = ::read(handle, base, baseSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error(StreamStatus::SystemError, static_cast<uint16_t>(errno));
      return false;
    }
    readCursor = base;
    readLimit = base + n;
    return n > 0;
  }
}

void ObjectStream::ReadMore(void* out, std::size_t n) {
  auto* bytes = static_cast<uint8_t*>(out);
  if (status_ == StreamStatus::Ok) {
    if (!isMemory && handle >= 0 && !writing) {
      std::size_t got = 0;
      while (got < n) {
        if (readCursor == readLimit && !FillReads()) break;
        const std::size_t take =
            std::min(n - got, static_cast<std::size_t>(readLimit - readCursor));
        std::memcpy(bytes + got, readCursor, take);
        readCursor += take;
        got += take;
      }
      if (got == n) return;
    } else {
      readCursor = readLimit;  // what is left is too short: it is used up
    }
    Error(StreamStatus::ReadError, 0);
  }
  if (n != 0) std::memset(bytes, 0, n);
}

void ObjectStream::WriteMore(const void* in, std::size_t n) {
  if (status_ != StreamStatus::Ok) return;
  const auto* bytes = static_cast<const uint8_t*>(in);
  if (ownsMemory) {
    const std::size_t size = static_cast<std::size_t>(writeCursor - base);
    std::size_t capacity = baseSize == 0 ? 4096 : baseSize;
    while (capacity - size < n) capacity *= 2;
    auto* grown = static_cast<uint8_t*>(Allocate(capacity));
    if (grown == nullptr) {
      Error(StreamStatus::WriteError, 0);
      return;
    }
    if (size > 0) std::memcpy(grown, base, size);
    Release(base);
    base = grown;
    baseSize = capacity;
    writeCursor = base + size;
    writeLimit = base + capacity;
    Write(bytes, n);
    return;
  }
  if (sink == nullptr) {
    Error(StreamStatus::SystemError, EBADF);
    return;
  }
  while (n > 0 && status_ == StreamStatus::Ok) {
    const std::size_t take = std::min(n, static_cast<std::size_t>(writeLimit - writeCursor));
    std::memcpy(writeCursor, bytes, take);
    writeCursor += take;
    bytes += take;
    n -= take;
    if (writeCursor == writeLimit) FlushWrites();
  }
}

std::size_t ObjectStream::Remaining() const {
  if (status_ != StreamStatus::Ok || writing) return 0;
  const auto buffered = static_cast<std::size_t>(readLimit - readCursor);
  if (isMemory) return buffered;
  if (handle < 0) return 0;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const off_t offset = ::lseek(handle, 0, SEEK_CUR);
  if (offset < 0 || offset > info.st_size) return 0;
  return static_cast<std::size_t>(info.st_size - offset) + buffered;
}

void ObjectStream::Skip(std::size_t n) {
  if (static_cast<std::size_t>(readLimit - readCursor) >= n) {
    readCursor += n;
    return;
  }
  uint8_t scrap[256];
  while (n > 0) {
    const std::size_t take = std::min(n, sizeof scrap);
    Read(scrap, take);
    n -= take;
  }
}

std::span<const uint8_t> ObjectStream::ReadAhead(std::size_t n) {
  const auto held = static_cast<std::size_t>(readLimit - readCursor);
  if (held >= n || status_ != StreamStatus::Ok || isMemory || writing || handle < 0) {
    return {readCursor, std::min(held, n)};
  }
  // A buffer for the held bytes and the rest of the n, filled from the file; the old one goes.
  const std::size_t size = std::max(n, baseSize);
  const AllocFailHandler handler = SetAllocFailHandler(nullptr);
  auto* grown = static_cast<uint8_t*>(Allocate(size));
  SetAllocFailHandler(handler);
  if (grown == nullptr) return {readCursor, held};
  if (held > 0) std::memcpy(grown, readCursor, held);
  Release(base);
  base = grown;
  baseSize = size;
  readCursor = base;
  readLimit = base + held;
  while (static_cast<std::size_t>(readLimit - readCursor) < n && !StopRequested()) {
    const ssize_t got = ::read(handle, const_cast<uint8_t*>(readLimit),
                               baseSize - static_cast<std::size_t>(readLimit - base));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of the file; an error is met again by the reads to come
    readLimit += got;
  }
  return {readCursor, std::min(static_cast<std::size_t>(readLimit - readCursor), n)};
}

Real ObjectStream::ReadReal() {
  uint8_t b[10];
  Read(b, 10);
  return DecodeReal(b);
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
    Error(StreamStatus::PutError, 0);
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
    Error(StreamStatus::GetError, typeId);
    return nullptr;
  }
  return kind->load(*this);
}

}  // namespace quorex
