// include_check ROOT: checks every #include line of the tree under ROOT against the layers
// (checks/include_rules.h). Prints one line per violation, "file:line: message", and exits
// with 1 when there is any, 2 when ROOT is not a folder.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "checks/include_rules.h"

int main(int argc, char** argv) {
  using namespace quorex::checks;
  if (argc != 2) {
    std::fprintf(stderr, "usage: include_check ROOT\n");
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(argv[1], error)) {
    std::fprintf(stderr, "include_check: %s is not a folder\n", argv[1]);
    return 2;
  }
  auto violations = CheckTreeIncludes(argv[1]);
  for (const IncludeViolation& violation : violations) {
    std::fprintf(stderr, "%s\n", FormatViolation(violation).c_str());
  }
  if (!violations.empty()) {
    std::fprintf(stderr, "include_check: %zu include(s) break the layers\n", violations.size());
    return 1;
  }
  return 0;
}
