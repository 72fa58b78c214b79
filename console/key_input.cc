// Invariants: the chunks' sizes add up to pending_.size() and no chunk is empty. A chunk's
// `since` is the last time the input was seen empty before its read; after a read that did
// not take everything there was, the next chunk keeps the same `since` (its bytes were there
// already). The front chunk's `joins` does not matter: nothing is before it.
#include "console/key_input.h"

#include <algorithm>
#include <new>
#include <string>

namespace quorex {

int64_t KeyInput::TailDeadline() const {
  // Decodes from the last chunk that starts bytes of their own, key by key, up to the end.
  std::size_t start = pending_.size();
  std::size_t chunk = chunks_.size();
  while (chunk > 0) {
    --chunk;
    start -= chunks_[chunk].size;
    if (!chunks_[chunk].joins) break;
  }
  std::string_view rest = std::string_view(pending_).substr(start);
  std::size_t offset = start;
  while (!rest.empty()) {
    const DecodedKey decoded = decoder_.Decode(rest, false);
    if (decoded.status == DecodedKey::Status::Incomplete) {
      // The chunk that holds the sequence's first byte.
      std::size_t end = 0;
      for (std::size_t i = 0; i < chunks_.size(); ++i) {
        end += chunks_[i].size;
        if (offset < end) return chunks_[i].since + EscWaitMs;
      }
      return -1;
    }
    const std::size_t used = std::max<std::size_t>(decoded.length, 1);
    rest.remove_prefix(used);
    offset += used;
  }
  return -1;
}

void KeyInput::Add(std::string_view bytes, int64_t now, bool drained) {
  bytes = bytes.substr(0, room());
  if (!bytes.empty()) {
    // Bytes that surely came after the wait of an unfinished sequence before them do not
    // join it; bytes that were there already at the last read do.
    bool joins = true;
    if (!moreWaiting_) {
      const int64_t deadline = TailDeadline();
      joins = deadline < 0 || lastEmpty_ < deadline;
    }
    // A ring that is full (only possible with no room in the bytes either) keeps nothing more.
    if (!chunks_.push_back(Chunk{bytes.size(), lastEmpty_, joins})) return;
    pending_.append(bytes);  // within the capacity reserved: no allocation
    lastRead_ = now;
  }
  moreWaiting_ = !drained;
  if (drained) lastEmpty_ = now;
}

DecodedKey KeyInput::DecodeFront() const {
  std::size_t span = chunks_.front().size;
  std::size_t next = 1;
  while (next < chunks_.size() && chunks_[next].joins) span += chunks_[next++].size;
  // Decided when later bytes start keys of their own, or once the input was seen empty past
  // the wait with nothing read left behind.
  const bool decided = next < chunks_.size() || (!moreWaiting_ && lastEmpty_ >= FrontDeadline());
  return decoder_.Decode(std::string_view(pending_).substr(0, span), decided);
}

void KeyInput::Drop(std::size_t n) {
  n = std::min(n, pending_.size());
  pending_.erase(0, n);
  while (n > 0) {
    Chunk& front = chunks_.front();
    const std::size_t part = std::min(n, front.size);
    front.size -= part;
    n -= part;
    if (front.size == 0) chunks_.pop_front();
  }
}

void KeyInput::AppendPaste(std::string_view bytes) {
  if (pasteLost_) return;
  try {
    paste_.append(bytes);
  } catch (const std::bad_alloc&) {
    std::string().swap(paste_);
    pasteLost_ = true;
  }
}

bool KeyInput::CollectPaste() {
  const std::size_t end = pending_.find(PasteEnd);
  if (end != std::string::npos) {
    AppendPaste(std::string_view(pending_).substr(0, end));
    Drop(end + PasteEnd.size());
    pasting_ = false;
    return true;
  }
  // All but what may be the start of the end marker.
  const std::size_t keep = std::min(pending_.size(), PasteEnd.size() - 1);
  AppendPaste(std::string_view(pending_).substr(0, pending_.size() - keep));
  Drop(pending_.size() - keep);
  if (moreWaiting_ || lastEmpty_ < lastRead_ + PasteWaitMs) return false;
  AppendPaste(pending_);
  Drop(pending_.size());
  pasting_ = false;
  return true;
}

KeyInput::Next KeyInput::Take() {
  if (!pasting_ && PasteAtFront()) {
    Drop(PasteBegin.size());
    paste_.clear();
    pasteLost_ = false;
    pasting_ = true;
  }
  if (pasting_) {
    if (CollectPaste()) return Next{Next::Kind::Key, Key::Paste, 0};
    return Next{Next::Kind::Wait, 0, lastRead_ + PasteWaitMs};
  }
  while (!pending_.empty()) {
    const DecodedKey decoded = DecodeFront();
    if (decoded.status == DecodedKey::Status::Incomplete) {
      return Next{Next::Kind::Wait, 0, FrontDeadline()};
    }
    Drop(std::max<std::size_t>(decoded.length, 1));
    if (decoded.status == DecodedKey::Status::Key) {
      return Next{Next::Kind::Key, decoded.key, 0, decoded.mouse};
    }
    // A paste that follows other keys is taken whole when it comes to the front.
    if (PasteAtFront()) return Take();
  }
  return Next{};
}

bool KeyInput::KeyReady() {
  if (pasting_) return pending_.find(PasteEnd) != std::string::npos;
  while (!pending_.empty()) {
    if (PasteAtFront()) {
      return pending_.find(PasteEnd) != std::string::npos;
    }
    const DecodedKey decoded = DecodeFront();
    if (decoded.status == DecodedKey::Status::Key) return true;
    if (decoded.status == DecodedKey::Status::Incomplete) return false;
    Drop(std::max<std::size_t>(decoded.length, 1));  // names no key: dropped all the same
  }
  return false;
}

}  // namespace quorex
