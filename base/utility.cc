#include "base/utility.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace quorex {

bool BytesEqual(const void* a, const void* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

bool FileExists(std::string_view name) {
  // The name is made a C string in storage of its own: the question asks for no memory
  // (a name too long for a path names nothing).
  char path[PATH_MAX];
  if (name.empty() || name.size() >= sizeof path) return false;
  std::copy(name.begin(), name.end(), path);
  path[name.size()] = '\0';
  struct stat st;
  if (::lstat(path, &st) == 0) return true;
  if (name.find_first_of("*?[") == std::string_view::npos) return false;
  glob_t found{};
  const int rc = ::glob(path, GLOB_NOSORT, nullptr, &found);
  const bool any = rc == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

}  // namespace quorex
