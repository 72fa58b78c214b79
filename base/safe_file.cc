// Invariants: handle_ >= 0 exactly while the SafeFile is open. While open in Replace or
// CreateNew mode, temporary_ names the temporary file the handle writes, in the directory of
// target_; it is removed by every way out except a successful Commit, which renames it.
// buffer_[0, buffered_) are bytes accepted by Write and not yet handed to the system. Once
// failure_ is not Ok, nothing more is written.
#include "base/safe_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorex {
namespace {

// Hops through symbolic links before the name counts as a loop.
constexpr int MaxLinkHops = 40;
// The longest part of the target's own name kept in the temporary file's name, so that the
// temporary name stays within the system's limit for one path component.
constexpr std::size_t MaxTemporaryStem = 200;

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

// The directory part of a path ("." when there is none, "/" for a file in the root).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when a link (owned by `linkOwner`) in `directory` may be followed by the rule the
// kernel keeps for sticky, world-writable directories such as /tmp: outside such a
// directory always; inside one only when the link is the user's own or its directory
// owner's. The writer follows links itself, so the kernel's own protection never applies to
// it: without this rule a link planted there by another user would aim the user's save at a
// file of the planter's choosing.
bool MayFollowLink(const std::string& directory, uid_t linkOwner) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || linkOwner == ::geteuid() || linkOwner == info.st_uid;
}

// Follows symbolic links from `name` to the file they finally lead to (which need not
// exist). 0, or the error number when a link cannot be read, the links loop, or a link may
// not be followed (EACCES, MayFollowLink).
int ResolveLinks(const std::string& name, std::string& target) {
  std::string path = name;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      break;  // a new file, or the end of a dangling link
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (hops == MaxLinkHops) return ELOOP;
    if (!MayFollowLink(DirectoryOf(path), info.st_uid)) return EACCES;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
  }
  target = path;
  return 0;
}

// The umask in force, read without changing it for longer than the call.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// True when the file system marks the entry append-only or immutable: then no name in it (a
// directory) or it (a file) can be replaced by a rename, so the writer refuses at once
// instead of writing a temporary file it could neither rename nor remove.
bool CannotBeRenamedOver(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(handle);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Closes a descriptor, retrying nothing (a close interrupted has closed it). 0 or errno.
int CloseHandle(int handle) { return ::close(handle) == 0 || errno == EINTR ? 0 : errno; }

// fsync for a file or directory; errors that only say the object cannot be synced count as
// success (devices, pipes, some file systems for directories).
int Sync(int handle, bool strict) {
  while (::fsync(handle) != 0) {
    if (errno == EINTR) continue;
    if (!strict && (errno == EINVAL || errno == EROFS || errno == ENOTSUP)) return 0;
    return errno;
  }
  return 0;
}

// Puts the temporary file at the target's name without ever replacing a file there.
int LinkWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string_view FileStatusMessage(FileStatus status) {
  switch (status) {
    case FileStatus::Ok:
      return "";
    case FileStatus::CannotOpen:
      return "Cannot open file";
    case FileStatus::DiskFull:
      return "Disk full";
  }
  return "";
}

WriteMode WriteModeFor(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
    return WriteMode::Direct;
  }
  return WriteMode::Replace;
}

SafeFile::~SafeFile() { Abandon(); }

FileResult SafeFile::Open(std::string_view name, WriteMode mode) {
  if (handle_ >= 0 || name.empty()) return {FileStatus::CannotOpen, handle_ >= 0 ? EBUSY : ENOENT};
  IgnoreWriteSignals();
  mode_ = mode;
  failure_ = {};
  buffered_ = 0;
  const std::string path(name);
  if (mode == WriteMode::Direct) return OpenDirect(path);
  return OpenTemporary(path, mode);
}

FileResult SafeFile::OpenStandardOutput() {
  if (handle_ >= 0) return {FileStatus::CannotOpen, EBUSY};
  IgnoreWriteSignals();
  mode_ = WriteMode::Direct;
  failure_ = {};
  buffered_ = 0;
  handle_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (handle_ < 0) return Fail(FileStatus::CannotOpen, errno);
  target_ = "-";
  return {};
}

FileResult SafeFile::OpenDirect(const std::string& name) {
  target_ = name;
  handle_ = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle_ < 0) return Fail(FileStatus::CannotOpen, errno);
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return Fail(FileStatus::CannotOpen, errno);
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    return Fail(FileStatus::CannotOpen, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  const int flags = ::fcntl(handle_, F_GETFL);
  if (flags < 0 || ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail(FileStatus::CannotOpen, errno);
  }
  return {};
}

FileResult SafeFile::OpenTemporary(const std::string& name, WriteMode mode) {
  struct stat info {};
  if (mode == WriteMode::CreateNew) {
    if (::lstat(name.c_str(), &info) == 0) return Fail(FileStatus::CannotOpen, EEXIST);
    target_ = name;
  } else if (const int error = ResolveLinks(name, target_); error != 0) {
    return Fail(FileStatus::CannotOpen, error);
  }
  const std::string base = BaseOf(target_);
  if (base.empty() || base == "." || base == "..") return Fail(FileStatus::CannotOpen, EISDIR);

  bool exists = false;
  if (mode == WriteMode::Replace) {
    if (::lstat(target_.c_str(), &info) == 0) {
      exists = true;
      if (!S_ISREG(info.st_mode)) {
        return Fail(FileStatus::CannotOpen, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
      }
      if (::access(target_.c_str(), W_OK) != 0) return Fail(FileStatus::CannotOpen, errno);
    } else if (errno != ENOENT) {
      return Fail(FileStatus::CannotOpen, errno);
    }
  }
  const std::string directory = DirectoryOf(target_);
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return Fail(FileStatus::CannotOpen, errno);
  if (CannotBeRenamedOver(directory) || (exists && CannotBeRenamedOver(target_))) {
    return Fail(FileStatus::CannotOpen, EPERM);
  }

  std::string temporary = directory + "/." + base.substr(0, MaxTemporaryStem) + ".quorex-XXXXXX";
  handle_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (handle_ < 0) return Fail(FileStatus::CannotOpen, errno);
  temporary_ = std::move(temporary);

  if (exists) {
    // The owner and group first: a change of owner may clear the set-id bits set next.
    if (::fchown(handle_, info.st_uid, info.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(handle_, static_cast<uid_t>(-1), info.st_gid);
    }
    if (::fchmod(handle_, info.st_mode & 07777) != 0) return Fail(FileStatus::CannotOpen, errno);
  } else if (::fchmod(handle_, newFileMode_ >= 0 ? static_cast<mode_t>(newFileMode_)
                                                 : 0666 & ~CurrentUmask()) != 0) {
    return Fail(FileStatus::CannotOpen, errno);
  }
  return {};
}

bool SafeFile::Write(const void* data, std::size_t n) {
  if (handle_ < 0 || !failure_.ok()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (n >= buffer_.size()) {
    // A large piece goes out at once, after what is waiting.
    if (!Flush()) return false;
    buffered_ = 0;
    if (mode_ == WriteMode::Direct) {
      if (const int error = WriteWaiting(handle_, bytes, n, wait_); error != 0) {
        failure_ = {FileStatus::DiskFull, error};
        return false;
      }
      return true;
    }
    while (n > 0) {
      const ssize_t written = ::write(handle_, bytes, n);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failure_ = {FileStatus::DiskFull, written < 0 ? errno : ENOSPC};
        return false;
      }
      bytes += written;
      n -= static_cast<std::size_t>(written);
    }
    return true;
  }
  while (n > 0) {
    const std::size_t room = buffer_.size() - buffered_;
    const std::size_t take = n < room ? n : room;
    std::memcpy(buffer_.data() + buffered_, bytes, take);
    buffered_ += take;
    bytes += take;
    n -= take;
    if (buffered_ == buffer_.size() && !Flush()) return false;
  }
  return true;
}

bool SafeFile::Flush() {
  if (mode_ == WriteMode::Direct && buffered_ > 0) {
    // A device or FIFO may not drain: the write waits through poll and the wait procedure.
    const int error = WriteWaiting(handle_, buffer_.data(), buffered_, wait_);
    buffered_ = 0;
    if (error != 0) {
      failure_ = {FileStatus::DiskFull, error};
      return false;
    }
    return true;
  }
  std::size_t done = 0;
  while (done < buffered_) {
    const ssize_t written = ::write(handle_, buffer_.data() + done, buffered_ - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure_ = {FileStatus::DiskFull, written < 0 ? errno : ENOSPC};
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  buffered_ = 0;
  return true;
}

FileResult SafeFile::Commit() {
  if (handle_ < 0) return {FileStatus::CannotOpen, EBADF};
  if (!failure_.ok() || !Flush()) {
    const FileResult failure = failure_;
    Abandon();
    return failure;
  }
  const bool direct = mode_ == WriteMode::Direct;
  if (const int error = Sync(handle_, !direct); error != 0) {
    return Fail(FileStatus::DiskFull, error);
  }
  const int handle = handle_;
  handle_ = -1;
  if (const int error = CloseHandle(handle); error != 0) return Fail(FileStatus::DiskFull, error);
  if (direct) return {};

  const int error = mode_ == WriteMode::CreateNew ? LinkWithoutReplacing(temporary_, target_)
                    : ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0
                                                                         : errno;
  if (error != 0) {
    // A rename refused (a name that is taken, a directory or file that may not change) is
    // no full disk.
    const bool refused = (mode_ == WriteMode::CreateNew && error == EEXIST) || error == EPERM ||
                         error == EACCES || error == EROFS;
    return Fail(refused ? FileStatus::CannotOpen : FileStatus::DiskFull, error);
  }
  temporary_.clear();
  // The rename is durable only once the directory is: a failure here is told as a failed
  // write (the new file is in place, but may not survive a crash).
  const int directory = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return {FileStatus::DiskFull, errno};
  const int syncError = Sync(directory, false);
  ::close(directory);
  if (syncError != 0) return {FileStatus::DiskFull, syncError};
  return {};
}

void SafeFile::Abandon() {
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  buffered_ = 0;
}

FileResult SafeFile::Fail(FileStatus status, int error) {
  Abandon();
  return {status, error};
}

}  // namespace quorex
