// ByteSink: somewhere bytes can be written to in order, with a failure that sticks. The
// never-harm file writer (base/safe_file.h) is one; a stream that buffers its own bytes hands
// them to a sink in large pieces.
#pragma once

#include <cstddef>

namespace quorex {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes the n bytes (n may be 0). False when they could not all be written, or when an
  // earlier write failed: after the first failure nothing more is written.
  virtual bool Write(const void* data, std::size_t n) = 0;
};

}  // namespace quorex
