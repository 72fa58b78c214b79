// Fuzz target for pasted text: any bytes split into a grid (io/paste_grid.h) without a crash,
// every field a piece of the text, and the same bytes taken by the key input as a bracketed
// paste give back exactly that text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/key_input.h"
#include "io/paste_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PasteGrid grid = SplitPaste(text);
  if (grid.oneLine && grid.line != text) std::abort();
  std::size_t bytes = 0;
  for (const auto& row : grid.rows) {
    for (const std::string& field : row) bytes += field.size();
  }
  if (bytes > text.size()) std::abort();

  if (text.find(PasteEnd) != std::string_view::npos) return 0;
  KeyDecoder decoder;
  KeyInput input(decoder, 0);
  input.AcceptPastes();
  // The bytes come as the backend reads them: never more than the input has room for, the
  // front taken between reads.
  const std::string all = std::string(PasteBegin) + std::string(text) + std::string(PasteEnd);
  std::string_view rest = all;
  KeyInput::Next next;
  for (;;) {
    const std::size_t n = std::min(rest.size(), input.room());
    input.Add(rest.substr(0, n), 1, n == rest.size());
    rest.remove_prefix(n);
    next = input.Take();
    if (next.kind == KeyInput::Next::Kind::Key || rest.empty()) break;
    if (n == 0 && input.room() == 0) std::abort();  // the input no longer takes bytes
  }
  if (next.kind != KeyInput::Next::Kind::Key || next.key != Key::Paste) std::abort();
  if (input.TakePaste() != text) std::abort();
  return 0;
}
