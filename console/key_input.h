// KeyInput: the bytes a terminal backend has read but not yet decoded, with what is known of
// when they arrived, and the rule that tells a lone ESC from the start of a sequence.
//
// A sequence's bytes arrive together; a lone ESC is one after which nothing came for
// EscWaitMs. That wait runs from the moment the ESC may have arrived, not from when the
// program got round to reading it: bytes read after a stretch in which the input was not
// watched (the program was drawing or working) may have waited there for a while. So each
// read's bytes carry the last time the input was seen empty before it: they arrived after
// that. Bytes are joined to an unfinished sequence in front of them only when they may have
// arrived within its wait; once the input has been seen empty past that wait, the sequence is
// decided as it stands (a lone ESC gives ESC), and later bytes start keys of their own.
//
// Pure: the backend reads the descriptor, tells the times and waits; this class only decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/keys.h"

namespace quorex {

class KeyInput {
 public:
  // How long a lone ESC waits for the rest of a sequence.
  static constexpr int64_t EscWaitMs = 25;

  // What the front of the input gives.
  struct Next {
    enum class Kind {
      Key,      // `key` was taken
      Nothing,  // no bytes left (bytes that name no key were dropped on the way)
      Wait,     // the front bytes may still grow into a sequence: watch the input until
                // `deadline`, reading what comes
    };
    Kind kind = Kind::Nothing;
    KeyCode key = 0;
    int64_t deadline = 0;
  };

  // `now`: when the input starts to be read (the time the first bytes may date from).
  KeyInput(const KeyDecoder& decoder, int64_t now) : decoder_(decoder), lastEmpty_(now) {}

  // The input was seen empty at `now` (a look found nothing, or a wait ran out).
  void SawEmpty(int64_t now) {
    lastEmpty_ = now;
    moreWaiting_ = false;
  }
  // Bytes read at `now`; they arrived after the input was last seen empty. `drained`: the read
  // took everything there was (the input was empty at `now`).
  void Add(std::string_view bytes, int64_t now, bool drained);

  // Takes the key at the front.
  Next Take();
  // True when Take would give a key now (bytes that name no key are dropped on the way).
  bool KeyReady();

  bool empty() const { return pending_.empty(); }

 private:
  struct Chunk {
    std::size_t size;  // bytes of `pending_` from this read still undecoded
    int64_t since;     // its bytes arrived after this time
    bool joins;        // its bytes may complete a sequence begun before them
  };
  // The front bytes' deadline: EscWaitMs after they may have arrived.
  int64_t FrontDeadline() const { return chunks_.front().since + EscWaitMs; }
  // The deadline of an unfinished sequence at the end of the bytes, or none (-1).
  int64_t TailDeadline() const;
  // The front key, decoded from the bytes that may belong together.
  DecodedKey DecodeFront() const;
  // Drops n bytes from the front.
  void Drop(std::size_t n);

  const KeyDecoder& decoder_;
  std::string pending_;
  std::deque<Chunk> chunks_;  // the reads that `pending_` holds, oldest first
  int64_t lastEmpty_;
  bool moreWaiting_ = false;  // the last read did not take everything there was
};

}  // namespace quorex
