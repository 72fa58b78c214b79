// Test helpers for files and byte sinks: for tests only.
//
//   ScratchDir scratch;                 // a new empty directory, removed with everything in it
//   ScratchDir here(ScratchDir::Enter); // ... that is also the current directory meanwhile
//   StringSink sink;                    // a byte sink that keeps what it was sent
//   ReadFile(scratch.path() / "out")    // a file's bytes ("" when it cannot be read)
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/byte_sink.h"

namespace quorex {

class ScratchDir {
 public:
  enum Mode { Stay, Enter };

  explicit ScratchDir(Mode mode = Stay) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorex-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    if (mode == Enter) {
      savedDir_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchDir() {
    std::error_code error;
    if (!savedDir_.empty()) std::filesystem::current_path(savedDir_, error);
    std::filesystem::remove_all(path_, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Entries in the directory (a temporary file left behind shows here).
  int EntryCount() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++count;
    return count;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path savedDir_;
};

// A sink that keeps what it was sent; with a limit, the write that would pass it fails, and
// every write after it.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::size_t limit = std::string::npos) : limit_(limit) {}
  bool Write(const void* data, std::size_t n) override {
    if (failed_ || bytes.size() + n > limit_) {
      failed_ = true;
      return false;
    }
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  std::string bytes;

 private:
  std::size_t limit_;
  bool failed_ = false;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quorex
