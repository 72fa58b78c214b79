#include "io/zip_archive.h"

#include <zip.h>

#include <new>

namespace quorex {

ZipReader::ZipReader(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_ == nullptr) {
      // A directory that fails the strict check may still be read as it stands.
      zip_error_fini(&error);
      zip_error_init(&error);
      archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    }
    if (archive_ == nullptr) zip_source_free(source);
  }
  zip_error_fini(&error);
}

ZipReader::~ZipReader() {
  if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipReader::Has(std::string_view name) const {
  if (archive_ == nullptr) return false;
  return zip_name_locate(archive_, std::string(name).c_str(), 0) >= 0;
}

bool ZipReader::Read(std::string_view name,
                     const std::function<bool(std::string_view)>& take) const {
  if (archive_ == nullptr) return false;
  zip_file_t* file = zip_fopen(archive_, std::string(name).c_str(), 0);
  if (file == nullptr) return false;
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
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
  // A checksum that does not match shows at the close.
  if (zip_fclose(file) != 0) ok = false;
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

ZipWriter::ZipWriter() {
  zip_error_t error;
  zip_error_init(&error);
  source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (source_ != nullptr) {
    zip_source_keep(source_);
    archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) {
      zip_source_free(source_);
      zip_source_free(source_);
      source_ = nullptr;
    }
  }
  zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zip_discard(archive_);
  if (source_ != nullptr) zip_source_free(source_);
}

bool ZipWriter::Add(std::string_view name, std::string bytes, bool stored) {
  if (archive_ == nullptr) return false;
  auto kept = std::make_unique<std::string>(std::move(bytes));
  zip_source_t* entry = zip_source_buffer(archive_, kept->data(), kept->size(), 0);
  if (entry == nullptr) return false;
  const zip_int64_t index = zip_file_add(archive_, std::string(name).c_str(), entry,
                                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(entry);
    return false;
  }
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index),
                               stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
    return false;
  }
  kept_.push_back(std::move(kept));
  return true;
}

bool ZipWriter::Finish(std::string& bytes) {
  if (archive_ == nullptr) return false;
  const int closed = zip_close(archive_);
  if (closed != 0) return false;
  archive_ = nullptr;
  kept_.clear();
  zip_stat_t stat;
  if (zip_source_stat(source_, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return false;
  if (zip_source_open(source_) != 0) return false;
  bytes.resize(static_cast<std::size_t>(stat.size));
  const zip_int64_t n = zip_source_read(source_, bytes.data(), stat.size);
  zip_source_close(source_);
  return n == static_cast<zip_int64_t>(stat.size);
}

}  // namespace quorex
