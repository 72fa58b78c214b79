// Recalculation after a change against the pass over every formula: the input chooses a random
// sheet and the edits made to it through every writer (sheet/recalc_differential.h); after
// each edit, with Autocalc on or off as chosen, both sheets must hold the same results, error
// flags and spans, have given the same syntax messages, and the window must show what a fresh
// drawing of the grid shows. Stops on the first difference.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/test_recalc_differential.h"
#include "console/test_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quorex;
  static ScriptedConsole* console = new ScriptedConsole();
  (void)console;
  if (size < 4) return 0;
  static const std::string scratch = "/tmp/quorex-recalc-fuzz-" + std::to_string(::getpid());
  RecalcDifferential differential(scratch);
  uint32_t seed;
  std::memcpy(&seed, data, sizeof seed);
  // The sheet from the seed, no edits yet; then one edit per 8 bytes of the rest.
  std::string difference = differential.RunSession(seed, 0);
  for (std::size_t i = 4; difference.empty() && i + 8 <= size && i < 4 + 8 * 200; i += 8) {
    uint64_t choice;
    std::memcpy(&choice, data + i, sizeof choice);
    differential.Edit(choice);
    difference = differential.Difference();
  }
  if (!difference.empty()) {
    std::fprintf(stderr, "recalc_fuzz: %s\n", difference.c_str());
    __builtin_trap();
  }
  return 0;
}
