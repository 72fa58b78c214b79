#include "base/utility.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace quorex {

bool BytesEqual(const void* a, const void* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  const std::string path(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return true;
  if (path.find_first_of("*?[") == std::string::npos) return false;
  glob_t found{};
  const int rc = ::glob(path.c_str(), GLOB_NOSORT, nullptr, &found);
  const bool any = rc == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

}  // namespace quorex
