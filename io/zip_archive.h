// ZipArchive: the zip container of xlsx and ods workbooks, read from bytes in memory and
// written into memory, over minizip (zlib's zip code) with its input and output kept in
// memory. A damaged container (a bad directory, an entry whose
// bytes do not inflate or fail their checksum) is told, never crashed on. No exception
// leaves it; libzip's own memory failures come back as failures.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorex {

class ZipReader {
 public:
  // Opens the archive in `bytes` (which must outlive the reader). ok() tells whether its
  // directory could be read.
  explicit ZipReader(std::string_view bytes);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool ok() const { return archive_ != nullptr; }
  // True when the archive has an entry of that name (making it the current one).
  bool Has(std::string_view name) const;

  // The bytes and the read position the archive's file functions work on.
  struct Memory {
    std::string_view bytes;
    std::size_t at = 0;
  };
  // Hands the named entry's bytes to `take` piece by piece (false from take stops the read
  // and the result is false). False too when there is no such entry or its bytes are
  // damaged: what was handed on before stays handed on.
  bool Read(std::string_view name, const std::function<bool(std::string_view)>& take) const;
  // The whole entry, or false (bytes then holds what was read) as Read gives.
  bool ReadAll(std::string_view name, std::string& bytes, std::size_t limit) const;

 private:
  std::unique_ptr<Memory> memory_;
  void* archive_ = nullptr;
};

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool ok() const { return archive_ != nullptr; }
  // Adds an entry holding the bytes, stored as they are (the ods mimetype entry, which must
  // come first) or deflated. False when it could not be added; the archive's bytes short of
  // memory throw std::bad_alloc, for the writer to report as the lack of memory it is.
  bool Add(std::string_view name, std::string_view bytes, bool stored = false);
  // Closes the archive and gives its bytes. False when it could not be finished; short of
  // memory, std::bad_alloc as for Add.
  bool Finish(std::string& bytes);

  // The bytes written so far and the write position.
  struct Memory {
    std::string bytes;
    std::size_t at = 0;
    bool outOfMemory = false;  // a write found no room: the archive is broken
  };

 private:
  std::unique_ptr<Memory> memory_;
  void* archive_ = nullptr;
  std::size_t centralBytes_ = 0;  // at least the central directory's size for the entries added
};

}  // namespace quorex
