/*
 * Saves real files through SafeFile in a temporary directory, then checks the returned status, the
 * bytes at the target and the names left in the directory, where a stray temporary file would
 * show. Save runs the usual Open, Write and Commit path; tests that care about a moment between
 * those steps hold a SafeFile themselves. File-size limits, user ids and standard output are
 * changed only in a forked child, which reports through its exit code because a failed expectation
 * there would not reach the parent.
 */
#include "base/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorex {
namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed with everything in it afterwards.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's in place, so it gets the string's own
    // buffer, and dir takes the name only once the directory exists.
    std::string pattern = (fs::temp_directory_path() / "safe_file_test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may leave a directory without write permission behind.
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
      // The iterator enters a directory only when it advances, so the permissions set here are in
      // force before its entries are read. The error_code overloads keep a failure in the cleanup
      // from throwing.
      if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(dir, ignored);
  }

  std::string Path(const std::string& name) const { return (fs::path(dir) / name).string(); }

  static void Put(const std::string& path, const std::string& bytes) {
    // Opening truncates an existing file but keeps its permission bits; the stream closes on
    // return, so the bytes are visible to the very next call.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string Get(const std::string& path) {
    // A missing file reads as an empty string, so tests of absence ask fs::exists instead.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in a directory, "." and ".." left out.
  static std::vector<std::string> Names(const std::string& directory) {
    // Dot files are included, which is what makes a leftover temporary file visible; the sort is
    // needed because a directory is read in no fixed order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Follows links, and masks off the file type so that only permission, set-id and sticky bits are
  // compared.
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  // Writes `bytes` to `name` in `mode`, in pieces of `piece` bytes, and commits.
  static FileResult Save(const std::string& name, const std::string& bytes,
                         WriteMode mode = WriteMode::Replace, std::size_t piece = 1000) {
    SafeFile file;
    FileResult result = file.Open(name, mode);
    if (!result.ok()) return result;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      // The result can be dropped: SafeFile keeps the first failure, writes nothing after it, and
      // Commit returns it. The last piece is cut to what is left, and empty `bytes` still commit
      // an empty file.
      file.Write(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return file.Commit();
  }

  // Runs `body` in a child process and gives its exit code (-1 when it did not exit).
  template <class Body>
  static int InChild(Body body) {
    const pid_t child = ::fork();
    // _exit skips the parent's copied stdio buffers and exit handlers, so no test output appears
    // twice. Only the low eight bits of the code arrive, so bodies return small numbers.
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir;
};

// The period of 61 does not divide the 16384-byte buffer: byte 16384 is seed + 36, not seed, so a
// buffer written twice, dropped or out of place changes the contents.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 61);
  return bytes;
}

TEST_F(SafeFileTest, ReplacesContentsAndKeepsPermissionBits) {
  const std::string name = Path("budget");
  Put(name, "old contents");
  // 0640 differs from the 0600 that mkostemp gives the temporary file, so the check below proves
  // the bits were copied from the old target.
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  const std::string bytes = Pattern(100000, 'a');

  // Small pieces go through the buffer, large ones straight out.
  for (const std::size_t piece : {std::size_t{7}, std::size_t{70000}}) {
    // With 7-byte pieces the buffer holds 2340 whole ones (16380 bytes) and the next is split 4
    // and 3 around a flush. With 70000, both that piece and the remaining 30000 bytes exceed the
    // buffer and bypass it.
    ASSERT_TRUE(Save(name, bytes, WriteMode::Replace, piece).ok());
    EXPECT_EQ(Get(name), bytes);
    EXPECT_EQ(ModeOf(name), 0640u);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"budget"});
  }
}

TEST_F(SafeFileTest, NewFileGetsDefaultModeLessUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  // Each mode is 0666 with the umask's bits cleared: 022 leaves 0644, 077 leaves 0600.
  for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{0, 0666}}) {
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early.
    const mode_t old = ::umask(c.umask);
    const std::string name = Path("new-" + std::to_string(c.umask));
    const FileResult result = Save(name, "x");
    ::umask(old);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(ModeOf(name), c.mode) << "umask " << std::oct << c.umask;
  }
}

TEST_F(SafeFileTest, FileSizeLimitLeavesOldFileAndNoTemporary) {
  const std::string name = Path("sheet");
  const std::string old = Pattern(50000, 'o');
  const std::string bytes = Pattern(200000, 'n');
  // Limits inside the buffer, at its edge, inside a large piece and near the end.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{5000}, rlim_t{16384}, rlim_t{65536},
                             rlim_t{150000}, rlim_t{199999}}) {
    // Written anew for every limit, and by the parent, which has no limit on it.
    Put(name, old);
    const int code = InChild([&] {
      // An unprivileged process cannot raise a lowered hard limit again, hence a new child per
      // limit. Limit 5000 gives a short write followed by an error. At 199999, twelve full buffers
      // (196608 bytes) fit and the last 3392 are one byte too many, so that failure comes from the
      // flush inside Commit.
      const rlimit fileSize{limit, limit};
      // 100 is no FileStatus value, so a failed setup cannot pass for the expected DiskFull.
      if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 100;
      return static_cast<int>(Save(name, bytes, WriteMode::Replace, 3000).status);
    });
    EXPECT_EQ(code, static_cast<int>(FileStatus::DiskFull)) << "limit " << limit;
    EXPECT_EQ(Get(name), old) << "limit " << limit;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"sheet"}) << "limit " << limit;
  }
}

TEST_F(SafeFileTest, AbandonedOrUncommittedFileLeavesTargetAlone) {
  const std::string name = Path("sheet");
  Put(name, "keep");
  {
    // The block ends without a Commit, so the destructor has to do the cleaning up.
    SafeFile file;
    ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
    // True means only accepted: three bytes stay in the buffer and have not reached the temporary
    // file.
    EXPECT_TRUE(file.Write("new", 3));
    EXPECT_EQ(Names(dir).size(), 2u);  // the temporary file beside the target
  }
  EXPECT_EQ(Get(name), "keep");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"sheet"});

  SafeFile file;
  ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
  file.Abandon();
  EXPECT_EQ(Names(dir), std::vector<std::string>{"sheet"});
  // Abandon closed the handle, so Write refuses, and Commit reports CannotOpen rather than success
  // for a file that is gone.
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_EQ(file.Commit().status, FileStatus::CannotOpen);
}

TEST_F(SafeFileTest, TemporaryFileSitsBesideTarget) {
  const std::string name = Path("budget");
  SafeFile file;
  ASSERT_TRUE(file.Open(name, WriteMode::Replace).ok());
  const std::vector<std::string> names = Names(dir);
  // The single name is the temporary file: the target does not exist until Commit renames onto it.
  ASSERT_EQ(names.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test; the length check
  // then covers the six characters that mkostemp picks.
  EXPECT_EQ(names[0].rfind(".budget.quorex-", 0), 0u) << names[0];
  EXPECT_EQ(names[0].size(), std::string(".budget.quorex-XXXXXX").size());
}

TEST_F(SafeFileTest, SymbolicLinkIsFollowedAndKept) {
  fs::create_directory(Path("real"));
  Put(Path("real/data"), "old");
  // A relative link counts from the directory that holds it, not from the working directory, so it
  // resolves to real/data under dir.
  ASSERT_EQ(::symlink("real/data", Path("link").c_str()), 0);

  SafeFile file;
  ASSERT_TRUE(file.Open(Path("link"), WriteMode::Replace).ok());
  EXPECT_EQ(file.target(), Path("real/data"));
  // The temporary file is made in the real file's directory.
  EXPECT_EQ(Names(Path("real")).size(), 2u);
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit().ok());

  // The rename lands on the resolved path; onto the link's own name it would have replaced the
  // link with a regular file.
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Get(Path("real/data")), "new");
  EXPECT_EQ(Names(Path("real")), std::vector<std::string>{"data"});
}

TEST_F(SafeFileTest, DanglingLinkCreatesItsTarget) {
  ASSERT_EQ(::symlink("missing", Path("link").c_str()), 0);
  // Following stops at the first name that does not exist, and that name becomes the target.
  ASSERT_TRUE(Save(Path("link"), "made").ok());
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Get(Path("missing")), "made");
}

// A link is followed only where the kernel's rule for sticky, world-writable directories
// would follow it: a link planted there by another user never aims a save elsewhere (nor
// makes a dangling link's target). Needs root, to plant a link of another user.
TEST_F(SafeFileTest, LinksInSharedDirectoriesAreFollowedOnlyByTheKernelsRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  constexpr uid_t Other = 65534;
  Put(Path("target"), "old");
  for (const char* folder : {"shared", "theirs", "open"}) fs::create_directory(Path(folder));
  // chmod sets the exact bits, since create_directory's mode is reduced by the umask and has no
  // sticky bit.
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(Path("theirs").c_str(), 01777), 0);
  ASSERT_EQ(::chown(Path("theirs").c_str(), Other, Other), 0);
  ASSERT_EQ(::chmod(Path("open").c_str(), 0777), 0);
  struct Case {
    const char* link;
    uid_t owner;
    const char* points;  // relative to the link's directory
    bool followed;
  };
  // The user here is root (0). shared belongs to root, so a link of Other there is neither the
  // user's nor the directory owner's and is refused; in theirs the same owner matches the
  // directory's.
  const Case cases[] = {
      {"shared/planted", Other, "../target", false},
      {"shared/dangling", Other, "../created", false},
      {"shared/mine", 0, "../target", true},
      {"theirs/owners", Other, "../target", true},  // the directory's owner's link
      {"open/planted", Other, "../target", true},   // not sticky
  };
  for (const Case& c : cases) {
    // An earlier followed case left "new" in the target, which would spoil the check that a
    // refused save changes nothing.
    Put(Path("target"), "old");
    ASSERT_EQ(::symlink(c.points, Path(c.link).c_str()), 0) << c.link;
    // lchown changes the owner of the link itself; chown would follow it to the target.
    ASSERT_EQ(::lchown(Path(c.link).c_str(), c.owner, c.owner), 0) << c.link;
    const FileResult result = Save(Path(c.link), "new");
    if (c.followed) {
      EXPECT_TRUE(result.ok()) << c.link;
      EXPECT_EQ(Get(Path("target")), "new") << c.link;
    } else {
      EXPECT_EQ(result.status, FileStatus::CannotOpen) << c.link;
      // The error number shows that the link rule refused the save, as other refusals share the
      // status CannotOpen.
      EXPECT_EQ(result.error, EACCES) << c.link;
      EXPECT_EQ(Get(Path("target")), "old") << c.link;
      EXPECT_FALSE(fs::exists(Path("created"))) << c.link;
    }
    EXPECT_TRUE(fs::is_symlink(Path(c.link))) << c.link;
  }
}

// A directory (or file) the file system keeps append-only cannot take a renamed file: the
// save is refused before anything is written ("Cannot open file", not "Disk full") and
// leaves no temporary file.
TEST_F(SafeFileTest, AnAppendOnlyDirectoryIsRefusedBeforeWriting) {
  const std::string folder = Path("append");
  fs::create_directory(folder);
  Put(folder + "/sheet", "old");
  const auto setFlags = [](const std::string& path, bool on) {
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes the one flag within the set just read, so that the others are written back as they
    // were.
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    ok = ok && ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(handle);
    return ok;
  };
  if (!setFlags(folder, true)) GTEST_SKIP() << "no append-only flag here (needs root and ext4)";
  // The new name below has no file of its own to check, so its refusal rests on the directory's
  // flag alone.
  const FileResult replaced = Save(folder + "/sheet", "new");
  const FileResult created = Save(folder + "/other", "new");
  const std::vector<std::string> names = Names(folder);
  // The flag is cleared before the results are judged: a failing assertion must not leave a
  // directory that TearDown cannot empty.
  ASSERT_TRUE(setFlags(folder, false));
  EXPECT_EQ(replaced.status, FileStatus::CannotOpen);
  EXPECT_EQ(created.status, FileStatus::CannotOpen);
  EXPECT_EQ(names, std::vector<std::string>{"sheet"});
  EXPECT_EQ(Get(folder + "/sheet"), "old");
}

TEST_F(SafeFileTest, LinkLoopIsRefused) {
  ASSERT_EQ(::symlink("b", Path("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", Path("b").c_str()), 0);
  const FileResult result = Save(Path("a"), "x");
  EXPECT_EQ(result.status, FileStatus::CannotOpen);
  // Without the limit on hops, a and b would lead to each other forever.
  EXPECT_EQ(result.error, ELOOP);
}

TEST_F(SafeFileTest, TargetsThatCannotBeReplacedAreRefusedBeforeWriting) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  const std::vector<std::string> before = Names(dir);
  // The refusals come from different steps: the empty name in Open itself, "folder/" because
  // nothing follows its last slash, the directory, FIFO and device because they are not regular
  // files, and the missing path at the check of its directory.
  for (const std::string& name : {Path("folder"), Path("pipe"), std::string("/dev/null"),
                                  Path("no/such/dir/file"), Path("folder/"), std::string("")}) {
    EXPECT_EQ(Save(name, "x").status, FileStatus::CannotOpen) << name;
  }
  EXPECT_EQ(Names(dir), before);
  // A temporary file for "folder/" would have been made inside the folder, where the listing of
  // dir does not show it.
  EXPECT_TRUE(Names(Path("folder")).empty());
}

// The checks of permissions need a user they apply to: as root, the child becomes nobody.
TEST_F(SafeFileTest, ReadOnlyDirectoryAndWriteProtectedFileAreRefused) {
  // mkdtemp makes the directory for its owner only; the child needs to create entries here after
  // changing its user.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const int code = InChild([&] {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Codes from 100 up mean a failed setup, 1 to 5 a failed check.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
    const std::string locked = Path("locked");
    if (::mkdir(locked.c_str(), 0755) != 0) return 101;
    Put(locked + "/sheet", "old");
    Put(Path("protected"), "kept");
    if (::chmod(locked.c_str(), 0555) != 0 || ::chmod(Path("protected").c_str(), 0444) != 0) {
      return 102;
    }
    if (Save(locked + "/sheet", "new").status != FileStatus::CannotOpen) return 1;
    if (Save(locked + "/other", "new").status != FileStatus::CannotOpen) return 2;
    // This directory is writable, so a rename would succeed over the read-only file; only the
    // explicit access check on the target protects it.
    if (Save(Path("protected"), "new").status != FileStatus::CannotOpen) return 3;
    if (Get(locked + "/sheet") != "old" || Get(Path("protected")) != "kept") return 4;
    if (Names(locked) != std::vector<std::string>{"sheet"}) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(SafeFileTest, CreateNewNeverReplaces) {
  Put(Path("rescue"), "old");
  ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
  EXPECT_EQ(Save(Path("rescue"), "new", WriteMode::CreateNew).status, FileStatus::CannotOpen);
  // The name is looked up without following links, so a link to nothing still counts as taken.
  EXPECT_EQ(Save(Path("dangling"), "new", WriteMode::CreateNew).status, FileStatus::CannotOpen);
  EXPECT_EQ(Get(Path("rescue")), "old");
  EXPECT_FALSE(fs::exists(Path("nowhere")));

  // A file that appears between opening and committing is kept too.
  SafeFile file;
  ASSERT_TRUE(file.Open(Path("late"), WriteMode::CreateNew).ok());
  file.Write("mine", 4);
  // The name was free when Open looked, so only the non-replacing rename in Commit can notice this
  // file; it is reported as CannotOpen, not as a full disk.
  Put(Path("late"), "theirs");
  EXPECT_EQ(file.Commit().status, FileStatus::CannotOpen);
  EXPECT_EQ(Get(Path("late")), "theirs");

  ASSERT_TRUE(Save(Path("fresh"), "rescued", WriteMode::CreateNew).ok());
  EXPECT_EQ(Get(Path("fresh")), "rescued");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"dangling", "fresh", "late", "rescue"}));
}

TEST_F(SafeFileTest, WriteModeForTellsDevicesAndPipesFromFiles) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", Path("null-link").c_str()), 0);
  Put(Path("plain"), "");
  EXPECT_EQ(WriteModeFor("/dev/null"), WriteMode::Direct);
  // The mode is chosen by what the link leads to, not by the link.
  EXPECT_EQ(WriteModeFor(Path("null-link")), WriteMode::Direct);
  EXPECT_EQ(WriteModeFor(Path("pipe")), WriteMode::Direct);
  EXPECT_EQ(WriteModeFor(Path("plain")), WriteMode::Replace);
  EXPECT_EQ(WriteModeFor(Path("missing")), WriteMode::Replace);
}

TEST_F(SafeFileTest, DirectWritesDevicesAndPipesInPlace) {
  EXPECT_TRUE(Save("/dev/null", Pattern(40000, 'd'), WriteMode::Direct).ok());

  const std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // No reader: refused at once instead of waiting for one.
  EXPECT_EQ(Save(pipe, "x", WriteMode::Direct).status, FileStatus::CannotOpen);

  // Without O_NONBLOCK this open would wait for a writer, and the only writer is this same thread
  // further down.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Sixteen bytes fit in the pipe, so the save completes before anything reads them.
  ASSERT_TRUE(Save(pipe, "through the pipe", WriteMode::Direct).ok());
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 16);
  EXPECT_EQ(std::string(got), "through the pipe");

  // A reader that went away makes the write fail instead of ending the program.
  SafeFile file;
  // The reader must still be there at this point, as opening a FIFO without one is refused.
  ASSERT_TRUE(file.Open(pipe, WriteMode::Direct).ok());
  ::close(reader);
  const std::string bytes = Pattern(100000, 'p');
  // The piece is larger than the buffer and goes out at once, so Write itself sees the broken
  // pipe; a small one would be accepted and fail only at Commit.
  EXPECT_FALSE(file.Write(bytes.data(), bytes.size()));
  EXPECT_EQ(file.Commit().status, FileStatus::DiskFull);

  // A regular file is never written in place.
  Put(Path("plain"), "keep");
  EXPECT_EQ(Save(Path("plain"), "x", WriteMode::Direct).status, FileStatus::CannotOpen);
  // Direct opens without truncating, so the old contents survive even though the file was opened
  // before its type was checked.
  EXPECT_EQ(Get(Path("plain")), "keep");
}

TEST_F(SafeFileTest, StandardOutputIsWrittenDirectly) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int code = InChild([&] {
    ::dup2(ends[1], STDOUT_FILENO);
    SafeFile file;
    // Works on a copy of descriptor 1, so the Commit below closes the copy and leaves the child's
    // standard output open.
    if (!file.OpenStandardOutput().ok()) return 1;
    file.Write("to stdout", 9);
    return file.Commit().ok() ? 0 : 2;
  });
  ::close(ends[1]);
  char got[32] = {};
  // The child has ended and the parent's write end is closed, so had nothing been written this
  // would return 0 at once instead of waiting.
  EXPECT_EQ(::read(ends[0], got, sizeof got), 9);
  ::close(ends[0]);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::string(got), "to stdout");
}

TEST(FileStatusMessageTest, GivesTheUsersMessages) {
  EXPECT_EQ(FileStatusMessage(FileStatus::CannotOpen), "Cannot open file");
  EXPECT_EQ(FileStatusMessage(FileStatus::DiskFull), "Disk full");
  EXPECT_EQ(FileStatusMessage(FileStatus::Ok), "");
}

}  // namespace
}  // namespace quorex
