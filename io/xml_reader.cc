// Expat's allocations carry a small header with their size, since the allocation path
// releases without one but a reallocation must know how much to copy.
#include "io/xml_reader.h"

#include <expat.h>

#include <cstring>

#include "base/memory.h"

namespace quorex {
namespace {

// A full max_align_t of room, not just the size's own bytes, keeps block + Header aligned for
// whatever expat stores there.
constexpr std::size_t Header = alignof(std::max_align_t);

void* XmlMalloc(std::size_t size) {
  auto* block = static_cast<unsigned char*>(Allocate(size + Header));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + Header;
}

void XmlFree(void* memory) {
  // Null must return here: stepping back a header from it would hand Release a bogus address.
  if (memory == nullptr) return;
  Release(static_cast<unsigned char*>(memory) - Header);
}

// Always moves to a new block; when none can be had the old one stays valid and still belongs to
// expat.
void* XmlRealloc(void* memory, std::size_t size) {
  if (memory == nullptr) return XmlMalloc(size);
  std::size_t old;
  std::memcpy(&old, static_cast<unsigned char*>(memory) - Header, sizeof old);
  void* grown = XmlMalloc(size);
  if (grown == nullptr) return nullptr;
  // Growing 100 bytes to 160 copies 100; shrinking them to 40 copies 40.
  std::memcpy(grown, memory, old < size ? old : size);
  XmlFree(memory);
  return grown;
}

const XML_Memory_Handling_Suite Memory = {XmlMalloc, XmlRealloc, XmlFree};

}  // namespace

std::string_view XmlAttributes::Get(std::string_view name, bool* found) const {
  // Names and values alternate up to a null name, so steps of two test names only. "r:id" answers
  // to "id", and the first match wins.
  for (const char** p = pairs_; p != nullptr && *p != nullptr; p += 2) {
    std::string_view attribute(p[0]);
    const std::size_t colon = attribute.rfind(':');
    if (colon != std::string_view::npos) attribute.remove_prefix(colon + 1);
    if (attribute == name) {
      if (found != nullptr) *found = true;
      return p[1];
    }
  }
  // Tells a missing attribute from one whose value is empty.
  if (found != nullptr) *found = false;
  return {};
}

XmlReader::XmlReader(XmlHandler& handler) : handler_(handler) {
  parser_ = XML_ParserCreate_MM("UTF-8", &Memory, nullptr);
  if (parser_ == nullptr) {
    // Keeps Feed from ever handing expat a null parser.
    failed_ = true;
    return;
  }
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser_, OnText);
}

XmlReader::~XmlReader() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
}

std::string_view XmlReader::LocalName(const char* name) {
  std::string_view local(name);
  const std::size_t colon = local.rfind(':');
  if (colon != std::string_view::npos) local.remove_prefix(colon + 1);
  return local;
}

void XmlReader::OnStart(void* self, const char* name, const char** attributes) {
  auto* reader = static_cast<XmlReader*>(self);
  reader->handler_.Start(LocalName(name), XmlAttributes(attributes));
  if (reader->handler_.Stop()) {
    // Set before Feed regains control: XML_Parse reports a stop as an error, and this flag tells
    // it from a fault. For an empty element like <c/>, End may still follow.
    reader->stopped_ = true;
    XML_StopParser(reader->parser_, XML_FALSE);
  }
}

void XmlReader::OnEnd(void* self, const char* name) {
  auto* reader = static_cast<XmlReader*>(self);
  reader->handler_.End(LocalName(name));
  if (reader->handler_.Stop()) {
    reader->stopped_ = true;
    XML_StopParser(reader->parser_, XML_FALSE);
  }
}

// The text has no terminating null, so length alone bounds it. Stop is not asked here but at the
// next tag.
void XmlReader::OnText(void* self, const char* text, int length) {
  auto* reader = static_cast<XmlReader*>(self);
  reader->handler_.Text(std::string_view(text, static_cast<std::size_t>(length)));
}

bool XmlReader::Feed(std::string_view piece, bool last) {
  if (failed_ || stopped_) return false;
  if (XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), last ? 1 : 0) !=
      XML_STATUS_OK) {
    // Only an error the handler did not ask for counts as a failure.
    failed_ = !stopped_;
    return false;
  }
  return true;
}

}  // namespace quorex
