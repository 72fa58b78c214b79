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
// Once pastes are accepted (the backend asked the terminal for bracketed paste), a bracketed
// paste (PasteBegin, the text, PasteEnd) is taken whole, without decoding its text
// as keys: it gives Key::Paste once its end marker has come, its text then given by TakePaste.
// Should the end marker not come within PasteWaitMs of the last bytes read, what came is the
// paste.
//
// Pure: the backend reads the descriptor, tells the times and waits; this class only decides.
//
// The undecoded bytes live in storage taken once, at construction (at most Capacity bytes,
// in at most Capacity reads): keys, ESC above all, still come through when memory has run
// out. A backend reads no more than room() bytes at a time; what does not fit waits in the
// terminal. A paste's text grows as it comes; when it cannot, the paste is dropped whole and
// its Key::Paste gives an empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/key_decoder.h"
#include "console/keys.h"

namespace quorex {

class KeyInput {
 public:
  // How long a lone ESC waits for the rest of a sequence.
  static constexpr int64_t EscWaitMs = 25;
  // How long a paste waits for its end marker after the last bytes read.
  static constexpr int64_t PasteWaitMs = 1000;
  // The most undecoded bytes (and reads) kept at once.
  static constexpr std::size_t Capacity = 4096;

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
    MouseEvent mouse = {};  // for Key::Mouse
  };

  // `now`: when the input starts to be read (the time the first bytes may date from).
  KeyInput(const KeyDecoder& decoder, int64_t now) : decoder_(decoder), lastEmpty_(now) {
    pending_.reserve(Capacity);
  }

  // Takes bracketed pastes whole from now on; until then their markers are sequences that name
  // no key, and the text between them is read as keys.
  void AcceptPastes() { pastes_ = true; }

  // The input was seen empty at `now` (a look found nothing, or a wait ran out).
  void SawEmpty(int64_t now) {
    lastEmpty_ = now;
    moreWaiting_ = false;
  }
  // Bytes read at `now`; they arrived after the input was last seen empty. `drained`: the read
  // took everything there was (the input was empty at `now`). At most room() bytes are kept;
  // the rest are dropped (the backend reads no more than that).
  void Add(std::string_view bytes, int64_t now, bool drained);
  // How many more bytes Add can keep.
  std::size_t room() const { return Capacity - pending_.size(); }

  // Takes the key at the front.
  Next Take();
  // True when Take would give a key now (bytes that name no key are dropped on the way).
  bool KeyReady();

  bool empty() const { return pending_.empty() && !pasting_; }

  // The text of the paste that the last Key::Paste taken gave (bytes as the terminal sent
  // them); empty afterwards.
  std::string TakePaste() { return std::move(paste_); }

 private:
  struct Chunk {
    std::size_t size;  // bytes of `pending_` from this read still undecoded
    int64_t since;     // its bytes arrived after this time
    bool joins;        // its bytes may complete a sequence begun before them
  };
  // The reads `pending_` holds, oldest first, in a ring of fixed storage (every read kept holds
  // at least one byte, so Capacity reads are room enough).
  class Chunks {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Chunk& operator[](std::size_t i) { return ring_[(first_ + i) % Capacity]; }
    const Chunk& operator[](std::size_t i) const { return ring_[(first_ + i) % Capacity]; }
    Chunk& front() { return ring_[first_]; }
    const Chunk& front() const { return ring_[first_]; }
    bool push_back(const Chunk& chunk) {
      if (size_ == Capacity) return false;
      ring_[(first_ + size_++) % Capacity] = chunk;
      return true;
    }
    void pop_front() {
      first_ = (first_ + 1) % Capacity;
      --size_;
    }

   private:
    std::array<Chunk, Capacity> ring_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
  };

  // The front bytes' deadline: EscWaitMs after they may have arrived.
  int64_t FrontDeadline() const { return chunks_.front().since + EscWaitMs; }
  // Appends to the paste's text; when it cannot grow, the paste is dropped.
  void AppendPaste(std::string_view bytes);
  // The deadline of an unfinished sequence at the end of the bytes, or none (-1).
  int64_t TailDeadline() const;
  // The front key, decoded from the bytes that may belong together.
  DecodedKey DecodeFront() const;
  // Drops n bytes from the front.
  void Drop(std::size_t n);
  // True when the front bytes begin a paste that is to be taken whole.
  bool PasteAtFront() const {
    return pastes_ && pending_.compare(0, PasteBegin.size(), PasteBegin) == 0;
  }
  // While a paste is being taken: moves the pending bytes into its text up to its end marker.
  // True when the paste is complete (its end came, or it waited in vain), its text in paste_.
  bool CollectPaste();

  const KeyDecoder& decoder_;
  std::string pending_;
  Chunks chunks_;  // the reads that `pending_` holds, oldest first
  int64_t lastEmpty_;
  bool moreWaiting_ = false;  // the last read did not take everything there was
  bool pastes_ = false;       // bracketed pastes are taken whole
  bool pasting_ = false;      // a paste's begin marker was taken, its end not yet
  int64_t lastRead_ = 0;      // when bytes were last added
  std::string paste_;         // the paste's text so far, or the last complete paste's
  bool pasteLost_ = false;    // the paste now being taken could not be kept
};

}  // namespace quorex
