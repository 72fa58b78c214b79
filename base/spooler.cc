/*
 * Feeds bytes to a print program run as a child process and reports whether it took them and ended
 * well. Open looks the program up, makes a pipe and spawns the child with the reading end as its
 * standard input; Write then fills the other end, and Close shuts it before collecting the child.
 * The pipe and child numbers are -1 when there is none, and the failure and cancel flags set along
 * the way help decide what Close returns.
 */
#include "base/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/stop_request.h"

extern char** environ;

namespace quorex {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The directories searched for a program: PATH, or the system's default when it is unset.
std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  // confstr counts the terminating null in its size, so the last character is dropped.
  path.resize(size - 1);
  return path;
}

// Releases the spawn attributes and file actions however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  // Set only when both inits succeeded, so the destructor never destroys an object that was not
  // initialized.
  bool ready = false;

  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ready = true;
  }
  ~SpawnSetup() {
    if (!ready) return;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::string FindOnPath(const std::string& program) {
  const std::string path = SearchPath();
  const std::string_view directories(path);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = directories.find(':', start);
    // For "/a::/b" the pieces are "/a", "" and "/b", and the empty one is searched as ".".
    const std::string_view directory =
        directories.substr(start, end == std::string_view::npos ? end : end - start);
    std::string candidate(directory.empty() ? std::string_view(".") : directory);
    candidate += '/';
    candidate += program;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string_view::npos) return "";
    start = end + 1;
  }
}

SpoolerPipe::~SpoolerPipe() {
  if (isOpen()) Close();
}

SpoolerStatus SpoolerPipe::Open() {
  if (isOpen() || child_ >= 0) return SpoolerStatus::CannotStart;
  std::vector<std::string> arguments;
  std::string program = FindOnPath("lp");
  if (!program.empty()) {
    arguments = {"lp", "-s"};
  } else {
    program = FindOnPath("lpr");
    if (program.empty()) return SpoolerStatus::NotFound;
    arguments = {"lpr"};
  }
  std::signal(SIGPIPE, SIG_IGN);

  int ends[2];
  // Close-on-exec keeps the child from inheriting the writing end; holding it, the child would
  // never see the end of its input.
  if (::pipe2(ends, O_CLOEXEC) != 0) return SpoolerStatus::CannotStart;
  SpawnSetup setup;
  sigset_t defaults;
  sigset_t none;
  // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default in the
  // child, which also starts with no signal blocked.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  bool prepared =
      setup.ready && posix_spawn_file_actions_adddup2(&setup.actions, ends[0], 0) == 0 &&
      posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_adddup2(&setup.actions, 1, 2) == 0 &&
      posix_spawnattr_setsigdefault(&setup.attributes, &defaults) == 0 &&
      posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
      posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) ==
          0;
  std::vector<char*> argv;
  // The pointers refer to the strings in arguments, which must stay unchanged until the spawn
  // returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (prepared) {
    prepared = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                           environ) == 0;
  }
  ::close(ends[0]);
  if (!prepared) {
    ::close(ends[1]);
    return SpoolerStatus::CannotStart;
  }
  pipe_ = ends[1];
  child_ = child;
  failed_ = false;
  return SpoolerStatus::Ok;
}

bool SpoolerPipe::Write(const void* data, std::size_t n) {
  if (!isOpen() || failed_) return false;
  // A spooler that reads nothing (or slowly) makes the write wait through poll.
  const int error = WriteWaiting(pipe_, data, n, wait_);
  if (error != 0) {
    failed_ = true;
    cancelled_ = error == ECANCELED;
    return false;
  }
  return true;
}

bool SpoolerPipe::Close() {
  if (pipe_ >= 0) {
    if (::close(pipe_) != 0 && errno != EINTR) failed_ = true;
    pipe_ = -1;
  }
  if (child_ < 0) return false;
  int status = 0;
  pid_t ended;
  // The spooler's end is waited for in steps, so that one that never ends can be given up.
  int64_t waitedMs = 0;
  for (;;) {
    ended = ::waitpid(child_, &status, WNOHANG);
    // waitpid gives 0 while the child runs and its pid once it has ended; an interrupted call is
    // tried again, and any other error leaves the loop with ended negative, which counts as
    // failure below.
    if (ended != 0 && !(ended < 0 && errno == EINTR)) break;
    if (ended == 0) {
      if (StopRequested() || (wait_ && !wait_(waitedMs))) {
        cancelled_ = true;
        ::kill(child_, SIGKILL);
        // The killed child still has to be collected, or it would stay behind as a zombie.
        do {
          ended = ::waitpid(child_, &status, 0);
        } while (ended < 0 && errno == EINTR);
        break;
      }
      ::poll(nullptr, 0, OutputWaitStepMs);
      waitedMs += OutputWaitStepMs;
    }
  }
  child_ = -1;
  // A write that was given up also sets this, so even exit status 0 gives false then.
  if (cancelled_) return false;
  const bool exitedWell = ended >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return exitedWell && !failed_;
}

}  // namespace quorex
