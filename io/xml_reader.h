// XmlReader: a streaming reader of the XML parts of xlsx and ods workbooks over expat. The
// caller is told of each element's start (local name, attributes), its end, and the text
// inside it; the parts are never held whole as a tree, so a large sheet reads in about the
// memory its cells take. Expat's memory comes from the program's allocation path
// (XML_ParserCreate_MM), so that a request it cannot have fails the parse softly.
//
// Names reach the caller without their namespace prefix ("table:table-cell" is
// "table-cell"); the few parts read here never use one local name in two meanings.
#pragma once

#include <cstddef>
#include <string_view>

struct XML_ParserStruct;

namespace quorex {

// One attribute list: pairs of name and value as expat hands them (name without prefix).
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of the attribute with that local name, or "" (found false) without one.
  std::string_view Get(std::string_view name, bool* found = nullptr) const;

 private:
  const char** pairs_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void End(std::string_view name) = 0;
  // Text inside the current element, possibly in several pieces.
  virtual void Text(std::string_view text) = 0;
  // True to stop the parse early (a handler that has all it wants, or one that must stop).
  virtual bool Stop() const { return false; }
};

class XmlReader {
 public:
  explicit XmlReader(XmlHandler& handler);
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Feeds the next piece of the document (last: no more follow). False once the document is
  // found malformed, memory ran out, or the handler asked to stop; later pieces are ignored.
  bool Feed(std::string_view piece, bool last);
  // The parse ended because the handler asked to stop (not because of a fault).
  bool stopped() const { return stopped_; }

 private:
  static std::string_view LocalName(const char* name);
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);

  XmlHandler& handler_;
  ::XML_ParserStruct* parser_ = nullptr;
  bool failed_ = false;
  bool stopped_ = false;
};

}  // namespace quorex
