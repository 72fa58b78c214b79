// minizip reads and writes through a table of file functions; here they work on a byte
// range (reading) or a growing string (writing) instead of a file, so that nothing touches
// the disk and the user's file is written only through the never-harm writer.
#include "io/zip_archive.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>
#include <new>

namespace quorex {
namespace {

template <typename M>
voidpf ZCALLBACK Open(voidpf opaque, const void*, int) {
  return opaque;
}

template <typename M>
ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
  return static_cast<M*>(stream)->at;
}

template <typename M>
long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* m = static_cast<M*>(stream);
  const std::size_t size = m->bytes.size();
  std::size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = m->at;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = size;
  if (offset > size || base + offset > size) return -1;
  m->at = base + static_cast<std::size_t>(offset);
  return 0;
}

template <typename M>
int ZCALLBACK Close(voidpf, voidpf) {
  return 0;
}

template <typename M>
int ZCALLBACK Error(voidpf, voidpf) {
  return 0;
}

}  // namespace

// ---- Reading ----

namespace {

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* m = static_cast<ZipReader::Memory*>(stream);
  const std::size_t left = m->bytes.size() - m->at;
  const std::size_t n = size < left ? size : left;
  std::memcpy(buffer, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK NoWrite(voidpf, voidpf, const void*, uLong) { return 0; }

}  // namespace

ZipReader::ZipReader(std::string_view bytes) {
  memory_.reset(new (std::nothrow) Memory{bytes, 0});
  if (memory_ == nullptr) return;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = Open<Memory>;
  functions.zread_file = ReadMemory;
  functions.zwrite_file = NoWrite;
  functions.ztell64_file = Tell<Memory>;
  functions.zseek64_file = Seek<Memory>;
  functions.zclose_file = Close<Memory>;
  functions.zerror_file = Error<Memory>;
  functions.opaque = memory_.get();
  archive_ = unzOpen2_64("", &functions);
}

ZipReader::~ZipReader() {
  if (archive_ != nullptr) unzClose(archive_);
}

bool ZipReader::Has(std::string_view name) const {
  if (archive_ == nullptr) return false;
  return unzLocateFile(archive_, std::string(name).c_str(), 1) == UNZ_OK;
}

bool ZipReader::Read(std::string_view name,
                     const std::function<bool(std::string_view)>& take) const {
  if (!Has(name) || unzOpenCurrentFile(archive_) != UNZ_OK) return false;
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const int n = unzReadCurrentFile(archive_, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!take(std::string_view(buffer, static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  // A checksum that does not match shows at the close (of an entry read to its end).
  if (unzCloseCurrentFile(archive_) != UNZ_OK) ok = false;
  return ok;
}

bool ZipReader::ReadAll(std::string_view name, std::string& bytes, std::size_t limit) const {
  bytes.clear();
  return Read(name, [&](std::string_view piece) {
    if (bytes.size() + piece.size() > limit) return false;
    bytes += piece;
    return true;
  });
}

// ---- Writing ----

namespace {

uLong ZCALLBACK NoRead(voidpf, voidpf, void*, uLong) { return 0; }

uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* m = static_cast<ZipWriter::Memory*>(stream);
  try {
    if (m->at + size > m->bytes.size()) m->bytes.resize(m->at + size);
  } catch (const std::bad_alloc&) {
    // No exception may cross the library's C code: the writer throws it on once the library
    // has returned.
    m->outOfMemory = true;
    return 0;
  }
  std::memcpy(m->bytes.data() + m->at, buffer, size);
  m->at += size;
  return size;
}

}  // namespace

ZipWriter::ZipWriter() {
  memory_.reset(new (std::nothrow) Memory);
  if (memory_ == nullptr) return;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = Open<Memory>;
  functions.zread_file = NoRead;
  functions.zwrite_file = WriteMemory;
  functions.ztell64_file = Tell<Memory>;
  functions.zseek64_file = Seek<Memory>;
  functions.zclose_file = Close<Memory>;
  functions.zerror_file = Error<Memory>;
  functions.opaque = memory_.get();
  archive_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
}

ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zipClose(archive_, nullptr);
}

bool ZipWriter::Add(std::string_view name, std::string_view bytes, bool stored) {
  if (archive_ == nullptr) return false;
  // The room for the entry is asked for before the library starts it: a write the library
  // cannot complete leaves its entry half made (and its memory lost). Deflated bytes are at
  // most a little more than the bytes themselves.
  Memory& memory = *memory_;
  memory.bytes.reserve(memory.at + bytes.size() + bytes.size() / 8 + 2 * name.size() + 1024);
  centralBytes_ += name.size() + 128;
  zip_fileinfo info{};
  if (zipOpenNewFileInZip64(archive_, std::string(name).c_str(), &info, nullptr, 0, nullptr, 0,
                            nullptr, stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION,
                            bytes.size() >= 0xFFFFFFFFu ? 1 : 0) != ZIP_OK) {
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    ok = zipWriteInFileInZip(archive_, bytes.data() + done, static_cast<unsigned>(piece)) == ZIP_OK;
    done += piece;
  }
  const bool closed = zipCloseFileInZip(archive_) == ZIP_OK;
  if (memory_->outOfMemory) throw std::bad_alloc();
  return closed && ok;
}

bool ZipWriter::Finish(std::string& bytes) {
  if (archive_ == nullptr) return false;
  // The central directory's room, for the same reason.
  memory_->bytes.reserve(memory_->at + centralBytes_ + 1024);
  const int closed = zipClose(archive_, nullptr);
  archive_ = nullptr;
  if (memory_->outOfMemory) throw std::bad_alloc();
  if (closed != ZIP_OK) return false;
  bytes = std::move(memory_->bytes);
  return true;
}

}  // namespace quorex
