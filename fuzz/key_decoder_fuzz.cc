// Feeds arbitrary bytes to the key decoder the way the terminal backend does: in pieces, with
// pauses deciding incomplete sequences, in both the UTF-8 and the single-byte form. Stops on
// any broken promise of the decoder: no progress, a length past the input, a wait on a
// sequence that may no longer grow, a key code of 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Run(const quorex::KeyDecoder& decoder, std::string_view input, std::size_t piece) {
  using Status = quorex::DecodedKey::Status;
  std::string pending;
  while (!input.empty() || !pending.empty()) {
    const std::size_t take = std::min(piece, input.size());
    pending.append(input.substr(0, take));
    input.remove_prefix(take);
    const bool paused = input.empty();
    while (!pending.empty()) {
      const quorex::DecodedKey decoded = decoder.Decode(pending, paused);
      if (decoded.status == Status::Incomplete) {
        Check(!paused);
        Check(decoded.length == 0);
        Check(pending.size() < quorex::KeyDecoder::MaxSequence);
        break;
      }
      Check(decoded.length >= 1 && decoded.length <= pending.size());
      if (decoded.status == Status::Key) Check(decoded.key != 0);
      pending.erase(0, decoded.length);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size and the decoder's form; the rest is the input.
  const std::size_t piece = 1 + data[0] % 8;
  const bool utf8 = (data[0] & 0x80) == 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  quorex::KeyDecoder decoder(utf8);
  if (data[0] & 0x40) {
    decoder.AddSequence("\x1b[1~", 0x4700);
    decoder.AddSequence("\x1b[[A", 0x3B00);
    decoder.AddSequence("\x1bOP", 0x3B00);
  }
  Run(decoder, input, piece);
  Run(decoder, input, input.size() + 1);
  for (quorex::KeyCode key : decoder.DecodeAll(input)) Check(key != 0);
  return 0;
}
