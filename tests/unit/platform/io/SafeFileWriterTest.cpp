#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cli::platform::io::safe_file_writer_test {
// While set, closing a descriptor of a regular file inside this folder fails with EIO after closing it, as a
// file system that writes back at close (NFS, FUSE) reports a failed write or a full disk.
std::atomic<const std::string *> failClosingUnder{nullptr};
// While set, a path below /proc is missing for chmod, as in a container or chroot without /proc.
std::atomic<bool> withoutProc{false};
// Run once by the first successful call of its kind, then cleared: another process acting between two steps of
// the writer.
std::atomic<const std::function<void()> *> atLinkToTemporaryName{nullptr};
std::atomic<const std::function<void()> *> atPermissionChange{nullptr};
// While not 0, every change of permission bits through a descriptor fails with this errno, as on a file system
// that keeps no bits (or one that fails otherwise).
std::atomic<int> failPermissionChange{0};

void runOnce(std::atomic<const std::function<void()> *> &hook) {
  if (const std::function<void()> *action = hook.exchange(nullptr)) {
    (*action)();
  }
}
} // namespace cli::platform::io::safe_file_writer_test

// Every close() of the test program comes here, the writer's included.
extern "C" int close(int fd) {
  bool fail = false;
  if (const std::string *folder = cli::platform::io::safe_file_writer_test::failClosingUnder.load()) {
    struct stat info {};
    std::array<char, 40> link{};
    std::array<char, PATH_MAX> path{};
    std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link.data(), path.data(), path.size() - 1);
    fail = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && length > 0 &&
           std::string(path.data(), static_cast<std::size_t>(length)).rfind(*folder + "/", 0) == 0;
  }
  const long closed = ::syscall(SYS_close, fd);
  if (fail) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(closed);
}

extern "C" int chmod(const char *path, mode_t mode) {
  using namespace cli::platform::io::safe_file_writer_test;
  if (withoutProc.load() && std::strncmp(path, "/proc/", 6) == 0) {
    errno = ENOENT;
    return -1;
  }
  const long changed = ::syscall(SYS_fchmodat, AT_FDCWD, path, mode);
  if (changed == 0) {
    runOnce(atPermissionChange);
  }
  return static_cast<int>(changed);
}

extern "C" int fchmod(int fd, mode_t mode) {
  if (const int error = cli::platform::io::safe_file_writer_test::failPermissionChange.load(); error != 0) {
    errno = error;
    return -1;
  }
  const long changed = ::syscall(SYS_fchmod, fd, mode);
  if (changed == 0) {
    cli::platform::io::safe_file_writer_test::runOnce(cli::platform::io::safe_file_writer_test::atPermissionChange);
  }
  return static_cast<int>(changed);
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
  const long linked = ::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags);
  if (linked == 0 && std::strstr(to, ".parlento-") != nullptr) {
    cli::platform::io::safe_file_writer_test::runOnce(cli::platform::io::safe_file_writer_test::atLinkToTemporaryName);
  }
  return static_cast<int>(linked);
}

namespace cli::platform::io {
namespace safe_file_writer_test {
namespace fs = std::filesystem;

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SafeFileWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(SafeFileWriterTest, writesEveryByteAndLeavesNoTemporaryFile) {
  std::string content("binary\0bytes\xff\n", 14);
  const fs::path target = dir_ / "out.bin";
  SafeFileWriter::write(target.string(), content);
  EXPECT_EQ(readFile(target), content);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeFileWriterTest, replacesAnExistingFileAndKeepsItsPermissions) {
  const fs::path target = dir_ / "strings.xml";
  std::ofstream(target) << "old content that is longer than the new";
  ::chmod(target.c_str(), 0640);
  SafeFileWriter::write(target.string(), "new");
  EXPECT_EQ(readFile(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SafeFileWriterTest, aNewFileGetsTheUsualPermissions) {
  const mode_t previous = ::umask(027);
  const fs::path target = dir_ / "new.json";
  SafeFileWriter::write(target.string(), "{}");
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SafeFileWriterTest, replacesALinkAtTheTargetWithoutWritingThroughIt) {
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path target = dir_ / "strings.xml";
  fs::create_symlink(victim, target);
  SafeFileWriter::write(target.string(), "translated");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(readFile(target), "translated");
  EXPECT_EQ(readFile(victim), "keep me");
}

TEST_F(SafeFileWriterTest, aFolderThatCannotTakeTheFileFailsWithTheOpenMessage) {
  const std::string target = (dir_ / "missing" / "x.json").string();
  try {
    SafeFileWriter::write(target, "x");
    FAIL() << "no exception";
  } catch (const platform::io::MpIOException &e) {
    EXPECT_EQ(*testing_support::messageText(e.message()), "Cannot open file " + target + ".");
  }
}

TEST_F(SafeFileWriterTest, aTargetThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  fs::create_directory(dir_ / "values");
  const std::string target = (dir_ / "values").string();
  for (const auto kind : {SafeFileWriter::Temporary::Unnamed, SafeFileWriter::Temporary::Named}) {
    const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
    try {
      StagedFile staged = SafeFileWriter::stage(
          folder.get(), target, [](const SafeFileWriter::Append &append) { append("x"); }, kind);
      SafeFileWriter::commit(std::move(staged), folder.get(), "values", target);
      ADD_FAILURE() << "no exception";
    } catch (const platform::io::MpIOException &e) {
      EXPECT_EQ(*testing_support::messageText(e.message()), "Cannot open file " + target + ".");
      EXPECT_EQ(testing_support::causeText(e.cause()), "Is a directory");
    }
    EXPECT_EQ(entries(), 1u);
  }
}

TEST_F(SafeFileWriterTest, replacingAFileDropsItsSetIdBits) {
  const fs::path target = dir_ / "tool";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
  SafeFileWriter::write(target.string(), "from the service");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(SafeFileWriterTest, aFailureCarriesTheSystemsReason) {
  fs::create_directory(dir_ / "values");
  struct Row {
    std::string target;
    std::string message;
    std::string cause;
  };
  const std::string tooLong = (dir_ / (std::string(256, 'n') + ".json")).string();
  const Row rows[] = {
      {(dir_ / "values").string(), "Cannot open file " + (dir_ / "values").string() + ".", "Is a directory"},
      {(dir_ / "missing" / "x.json").string(), "Cannot open file " + (dir_ / "missing" / "x.json").string() + ".",
       "No such file or directory"},
      {tooLong, "Cannot open file " + tooLong + ".", "File name too long"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    try {
      SafeFileWriter::write(row.target, "x");
      ADD_FAILURE() << "no exception";
    } catch (const MpIOException &e) {
      EXPECT_EQ(*testing_support::messageText(e.message()), row.message);
      EXPECT_EQ(testing_support::causeText(e.cause()), row.cause);
    }
  }
}

// Where the file system has no unnamed files, a hidden named one stands in: it exists only while the content
// is written, and is gone once the file is in place or dropped.
TEST_F(SafeFileWriterTest, aNamedTemporaryFileIsPutInPlaceOrRemoved) {
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(folder);
  std::ofstream(dir_ / "kept.txt") << "old";
  ASSERT_EQ(::chmod((dir_ / "kept.txt").c_str(), 04640), 0);
  const auto produce = [](const SafeFileWriter::Append &append) { append("new"); };
  {
    StagedFile dropped = SafeFileWriter::stage(folder.get(), "dropped.txt", produce, SafeFileWriter::Temporary::Named);
    EXPECT_EQ(entries(), 2u); // kept.txt and the named temporary file
  }
  EXPECT_EQ(entries(), 1u);
  StagedFile staged = SafeFileWriter::stage(folder.get(), "kept.txt", produce, SafeFileWriter::Temporary::Named);
  EXPECT_EQ(staged.size(), 3u);
  SafeFileWriter::commit(std::move(staged), folder.get(), "kept.txt", "kept.txt");
  EXPECT_EQ(readFile(dir_ / "kept.txt"), "new");
  EXPECT_EQ(entries(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "kept.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Content staged on one file system and put in place on another is copied over.
TEST_F(SafeFileWriterTest, aFileStagedOnAnotherFileSystemIsCopiedOver) {
  struct stat here {};
  struct stat shared {};
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shared) != 0 || here.st_dev == shared.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  std::string pattern = "/dev/shm/parlento-writer-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const UniqueFd source(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY));
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  for (const auto kind : {SafeFileWriter::Temporary::Unnamed, SafeFileWriter::Temporary::Named}) {
    StagedFile staged = SafeFileWriter::stage(
        source.get(), "far.txt", [](const SafeFileWriter::Append &append) { append("far"); }, kind);
    SafeFileWriter::commit(std::move(staged), folder.get(), "far.txt", "far.txt");
    EXPECT_EQ(readFile(dir_ / "far.txt"), "far");
  }
  EXPECT_TRUE(fs::is_empty(pattern));
  fs::remove_all(pattern);
}

TEST_F(SafeFileWriterTest, aFailedWriteLeavesTheOldFileIntact) {
  const fs::path target = dir_ / "strings.xml";
  std::ofstream(target) << "old";
  // A file-size limit makes the write itself fail part-way, as a full disk would.
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  limited.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool failed = false;
  try {
    SafeFileWriter::write(target.string(), std::string(4096, 'x'));
  } catch (const platform::io::MpIOException &e) {
    failed =
        *testing_support::messageText(e.message()) == "Exception occurred while writing file " + target.string() + ".";
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entries(), 1u);
}

// A failure that the file system reports only when the file is closed comes before the new content has the
// target's name: the old file stays whole and nothing else is left.
TEST_F(SafeFileWriterTest, aFailureReportedAtCloseLeavesTheOldFile) {
  const fs::path target = dir_ / "strings.xml";
  const std::string folderPath = dir_.string();
  for (const auto kind : {SafeFileWriter::Temporary::Unnamed, SafeFileWriter::Temporary::Named}) {
    SCOPED_TRACE(kind == SafeFileWriter::Temporary::Unnamed ? "unnamed" : "named");
    std::ofstream(target) << "old";
    const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
    try {
      failClosingUnder = &folderPath;
      StagedFile staged = SafeFileWriter::stage(
          folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new content"); }, kind);
      SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
      failClosingUnder = nullptr;
      ADD_FAILURE() << "no exception";
    } catch (const MpIOException &e) {
      failClosingUnder = nullptr;
      EXPECT_EQ(*testing_support::messageText(e.message()),
                "Exception occurred while writing file " + target.string() + ".");
      EXPECT_EQ(testing_support::causeText(e.cause()), "Input/output error");
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entries(), 1u);
  }
}

// The close that reports a failed write back ends the staging: the file is dropped with its temporary name, and
// a file tried again is staged again from the start, never named with the content the failed close left.
TEST_F(SafeFileWriterTest, aFileWhoseCloseFailedIsStagedAgainFromTheStart) {
  const fs::path target = dir_ / "strings.xml";
  const std::string folderPath = dir_.string();
  for (const auto kind : {SafeFileWriter::Temporary::Unnamed, SafeFileWriter::Temporary::Named}) {
    SCOPED_TRACE(kind == SafeFileWriter::Temporary::Unnamed ? "unnamed" : "named");
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
    int produced = 0;
    const auto produce = [&](const SafeFileWriter::Append &append) {
      ++produced;
      append("new content");
    };
    failClosingUnder = &folderPath;
    try {
      StagedFile failed = SafeFileWriter::stage(folder.get(), target.string(), produce, kind);
      failClosingUnder = nullptr;
      ADD_FAILURE() << "the failed close did not end the staging";
    } catch (const MpIOException &e) {
      failClosingUnder = nullptr;
      EXPECT_EQ(*testing_support::messageText(e.message()),
                "Exception occurred while writing file " + target.string() + ".");
      EXPECT_EQ(e.systemError(), EIO);
    }
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(readFile(target), "old");
    StagedFile again = SafeFileWriter::stage(folder.get(), target.string(), produce, kind);
    SafeFileWriter::commit(std::move(again), folder.get(), "strings.xml", target.string());
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(readFile(target), "new content");
    EXPECT_EQ(entries(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

fs::path temporaryIn(const fs::path &folder) {
  for (const auto &entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".parlento-") != std::string::npos) {
      return entry.path();
    }
  }
  return {};
}

mode_t modeOf(const fs::path &path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// While a named file waits to be put in place, its content is never readable by more than the file it becomes:
// in place of a regular file, by its owner at most and by no one the old bits keep out; a new file is made with
// the bits a plain create gives, which it keeps.
TEST_F(SafeFileWriterTest, aNamedTemporaryFileIsNeverMoreReadableThanTheFileItReplacesOrBecomes) {
  struct Row {
    const char *name;
    mode_t umask;
    mode_t old; // 0: no file there
    mode_t waiting;
    mode_t placed;
  };
  const Row rows[] = {
      {"private.json", 022, 0600, 0600, 0600}, {"shared.json", 022, 0644, 0600, 0644},
      {"group.json", 022, 0640, 0600, 0640},   {"read-only.json", 022, 0444, 0400, 0444},
      {"new.json", 022, 0, 0644, 0644},        {"new-private.json", 077, 0, 0600, 0600},
      {"new-group.json", 002, 0, 0664, 0664},
  };
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const mode_t usual = ::umask(row.umask);
    const fs::path target = dir_ / row.name;
    if (row.old != 0) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), row.old), 0);
    }
    StagedFile staged = SafeFileWriter::stage(
        folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("secret"); },
        SafeFileWriter::Temporary::Named);
    const fs::path temporary = temporaryIn(dir_);
    ::umask(usual);
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(modeOf(temporary), row.waiting);
    SafeFileWriter::commit(std::move(staged), folder.get(), row.name, target.string());
    EXPECT_EQ(readFile(target), "secret");
    EXPECT_EQ(modeOf(target), row.placed);
    EXPECT_TRUE(temporaryIn(dir_).empty());
  }
}

// A target that comes or goes between the staging and the commit: one that came is replaced and passes on its
// bits; a file made for one that is gone gets a new file's bits (0666 less the umask, as read at start).
TEST_F(SafeFileWriterTest, aTargetThatComesOrGoesBeforeTheCommitDecidesTheBits) {
  const mode_t usual = ::umask(022);
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  const fs::path target = dir_ / "strings.xml";
  for (const bool comes : {true, false}) {
    SCOPED_TRACE(comes ? "comes" : "goes");
    fs::remove(target);
    if (!comes) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    }
    StagedFile staged = SafeFileWriter::stage(
        folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new"); },
        SafeFileWriter::Temporary::Named);
    EXPECT_EQ(modeOf(temporaryIn(dir_)), comes ? 0644u : 0600u);
    if (comes) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    } else {
      fs::remove(target);
    }
    SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(modeOf(target), comes ? 0640u : 0644u);
    EXPECT_EQ(entries(), 1u);
  }
  ::umask(usual);
}

// A file system that keeps no permission bits refuses to change them (FUSE FAT: ENOSYS; vfat: EPERM; others:
// EOPNOTSUPP): the file is written with the bits it has. Any other failure to change them ends the file as one
// that cannot be opened, with the old file kept and nothing left beside it. A new named file needs no change.
TEST_F(SafeFileWriterTest, aRefusedChangeOfBitsWritesTheFileOnlyWhereTheFileSystemKeepsNone) {
  struct Row {
    int error;
    SafeFileWriter::Temporary kind;
    bool replaces;
    bool written;
  };
  using enum SafeFileWriter::Temporary;
  const Row rows[] = {
      {ENOSYS, Named, true, true},    {EPERM, Named, true, true},   {EOPNOTSUPP, Named, true, true},
      {ENOTSUP, Unnamed, true, true}, {EPERM, Unnamed, true, true}, {EIO, Named, true, false},
      {EIO, Unnamed, true, false},    {EACCES, Named, true, false}, {EIO, Named, false, true},
      {ENOSYS, Named, false, true},
  };
  const mode_t usual = ::umask(022);
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  const fs::path target = dir_ / "strings.xml";
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(std::strerror(row.error)) + (row.kind == Named ? ", named" : ", unnamed") +
                 (row.replaces ? ", replaced" : ", new"));
    fs::remove(target);
    if (row.replaces) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0); // not what a new file gets: the bits must change
    }
    failPermissionChange = row.error;
    try {
      StagedFile staged = SafeFileWriter::stage(
          folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new"); }, row.kind);
      SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
      EXPECT_TRUE(row.written) << "no exception";
    } catch (const MpIOException &e) {
      EXPECT_FALSE(row.written) << *testing_support::messageText(e.message()) << " "
                                << testing_support::causeText(e.cause()).value_or("");
      EXPECT_EQ(*testing_support::messageText(e.message()), "Cannot open file " + target.string() + ".");
      EXPECT_EQ(e.systemError(), row.error);
    }
    failPermissionChange = 0;
    EXPECT_EQ(readFile(target), row.written ? "new" : "old");
    if (!row.replaces) {
      EXPECT_EQ(modeOf(target), 0644u);
    }
    EXPECT_EQ(entries(), 1u);
  }
  ::umask(usual);
}

// While it lives, the calling thread is refused what permission bits refuse, as an ordinary user is, even when
// the tests run as root (the privileges that pass over them are dropped from this thread alone).
class PermissionBitsApply {
public:
  PermissionBitsApply() {
    if (::syscall(SYS_capget, &header_, saved_.data()) != 0) {
      return;
    }
    auto lowered = saved_;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    lowered_ = ::syscall(SYS_capset, &header_, lowered.data()) == 0;
  }
  ~PermissionBitsApply() {
    if (lowered_) {
      ::syscall(SYS_capset, &header_, saved_.data());
    }
  }
  PermissionBitsApply(const PermissionBitsApply &) = delete;
  PermissionBitsApply &operator=(const PermissionBitsApply &) = delete;

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> saved_{};
  bool lowered_ = false;
};

// Under a umask of 0777 a named file is made with no permission bits at all; without /proc, the replaced file's
// bits are still given to it, through the descriptor it was written with, and it is put in place.
TEST_F(SafeFileWriterTest, aNamedFileMadeUnreadableTakesTheReplacedBitsWithoutProc) {
  const fs::path target = dir_ / "strings.xml";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const fs::path unreadable = dir_ / "probe";
  std::ofstream(unreadable) << "x";
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  const PermissionBitsApply asAUser;
  if (UniqueFd(::open(unreadable.c_str(), O_RDONLY))) {
    GTEST_SKIP() << "the privilege to read any file could not be dropped";
  }
  fs::remove(unreadable);
  const mode_t usual = ::umask(0777);
  withoutProc = true;
  try {
    StagedFile staged = SafeFileWriter::stage(
        folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new"); },
        SafeFileWriter::Temporary::Named);
    SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
  } catch (const MpIOException &e) {
    ADD_FAILURE() << *testing_support::messageText(e.message()) << " "
                  << testing_support::causeText(e.cause()).value_or("");
  }
  withoutProc = false;
  ::umask(usual);
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_EQ(entries(), 1u);
}

// Another process that swaps something in at the temporary name before it is renamed (after the permission
// bits are set, or before the writer looks at all) never gets that put at the target: the file written is known
// by device and inode, and anything else at its name ends the file with the old one kept and the entry planted
// left alone.
TEST_F(SafeFileWriterTest, somethingSwappedInAtTheTemporaryNameIsNeverPutInPlace) {
  const fs::path outside = dir_ / "outside";
  fs::create_directory(outside);
  const fs::path victim = outside / "victim.txt";
  std::ofstream(victim) << "keep me";
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const fs::path project = dir_ / "project";
  fs::create_directory(project);
  const std::map<std::string, std::function<void(const fs::path &)>> plants = {
      {"link to a file outside", [&](const fs::path &at) { fs::create_symlink(victim, at); }},
      {"named pipe", [](const fs::path &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
      {"hard link to a file outside", [&](const fs::path &at) { fs::create_hard_link(victim, at); }},
  };
  enum class When { BeforeCommit, AtPermissionChange, AtLinkToTemporaryName };
  struct Row {
    const char *name;
    SafeFileWriter::Temporary kind;
    When when;
    mode_t old; // the target's bits: equal to a new file's under the umask 022, nothing needs changing
  };
  const Row rows[] = {
      {"named, before the commit", SafeFileWriter::Temporary::Named, When::BeforeCommit, 0644},
      {"named, before the commit, bits to set", SafeFileWriter::Temporary::Named, When::BeforeCommit, 0640},
      {"named, after the bits are set", SafeFileWriter::Temporary::Named, When::AtPermissionChange, 0640},
      {"unnamed, once linked to a temporary name", SafeFileWriter::Temporary::Unnamed, When::AtLinkToTemporaryName,
       0644},
  };
  const mode_t usual = ::umask(022);
  for (const Row &row : rows) {
    for (const auto &planted : plants) {
      SCOPED_TRACE(std::string(row.name) + ", " + planted.first);
      const std::function<void(const fs::path &)> &plant = planted.second;
      const fs::path target = project / "strings.xml";
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), row.old), 0);
      bool swapped = false;
      const std::function<void()> swap = [&] {
        const fs::path temporary = temporaryIn(project);
        ASSERT_FALSE(temporary.empty());
        fs::remove(temporary);
        plant(temporary);
        swapped = true;
      };
      const UniqueFd folder(::open(project.c_str(), O_RDONLY | O_DIRECTORY));
      try {
        if (row.when == When::AtLinkToTemporaryName) {
          atLinkToTemporaryName = &swap;
        }
        StagedFile staged = SafeFileWriter::stage(
            folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new"); }, row.kind);
        if (row.when == When::BeforeCommit) {
          swap();
        } else if (row.when == When::AtPermissionChange) {
          atPermissionChange = &swap;
        }
        SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
        ADD_FAILURE() << "no exception";
      } catch (const MpIOException &e) {
        EXPECT_EQ(*testing_support::messageText(e.message()), "Cannot open file " + target.string() + ".");
        EXPECT_EQ(testing_support::causeText(e.cause()), "No such file or directory");
      }
      atLinkToTemporaryName = nullptr;
      atPermissionChange = nullptr;
      EXPECT_TRUE(swapped);
      // Read only when it is a file: a pipe there would block the read.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(fs::is_regular_file(fs::symlink_status(target)) ? readFile(target) : "", "old");
      EXPECT_EQ(modeOf(target), row.old);
      EXPECT_EQ(readFile(victim), "keep me");
      EXPECT_EQ(modeOf(victim), 0600u);
      fs::remove_all(project);
      fs::create_directory(project);
    }
  }
  ::umask(usual);
}

// The lowest limit of open files that leaves exactly `free` descriptors to open now.
rlim_t limitLeaving(std::size_t free) {
  std::set<int> open;
  DIR *listing = ::opendir("/proc/self/fd");
  while (const dirent *entry = listing != nullptr ? ::readdir(listing) : nullptr) {
    if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(listing)) {
      open.insert(std::atoi(entry->d_name));
    }
  }
  if (listing != nullptr) {
    ::closedir(listing);
  }
  int number = 0;
  for (;; ++number) {
    if (open.count(number) == 0 && free-- == 0) {
      return static_cast<rlim_t>(number);
    }
  }
}

// A file being staged holds at most StagedFile::kMostDescriptors (what the download's writers count it as),
// its copy included: with that many descriptors left it is written, with one fewer it cannot be opened, before
// any content is produced.
TEST_F(SafeFileWriterTest, aFileBeingStagedHoldsNoMoreDescriptorsThanItIsCountedAs) {
  using enum SafeFileWriter::Temporary;
  struct Row {
    SafeFileWriter::Temporary kind;
    std::size_t free;
    bool staged;
  };
  const Row rows[] = {
      {Named, StagedFile::kMostDescriptors, true},
      {Named, StagedFile::kMostDescriptors - 1, false},
      {Unnamed, 2, true},
      {Unnamed, 1, false},
  };
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  const fs::path target = dir_ / "strings.xml";
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.kind == Named ? "named, " : "unnamed, ") + std::to_string(row.free) + " free");
    std::size_t produced = 0;
    std::size_t held = 0;
    std::string failure;
    struct rlimit limited = previous;
    limited.rlim_cur = limitLeaving(row.free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limited), 0);
    try {
      StagedFile staged = SafeFileWriter::stage(
          folder.get(), target.string(),
          [&](const SafeFileWriter::Append &append) {
            ++produced;
            append("new");
          },
          row.kind);
      held = staged.descriptors();
      SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
    } catch (const MpIOException &e) {
      failure = *testing_support::messageText(e.message()) + " " + testing_support::causeText(e.cause()).value_or("");
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);
    if (row.staged) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(readFile(target), "new");
      EXPECT_LE(held, StagedFile::kMostDescriptors);
      EXPECT_EQ(held, row.kind == Named ? 2U : 1U);
    } else {
      EXPECT_EQ(failure, "Cannot open file " + target.string() + ". Too many open files");
      EXPECT_EQ(produced, 0U);
    }
    fs::remove(target);
    EXPECT_EQ(entries(), 0u);
  }
}

// A long name is shortened for the temporary file at the start of a character, never inside one.
TEST_F(SafeFileWriterTest, aTemporaryNameKeepsWholeCharacters) {
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  std::string name = "a";
  for (int count = 0; count < 120; ++count) {
    name += "\xc3\xa9"; // é, two bytes
  }
  const StagedFile staged = SafeFileWriter::stage(
      folder.get(), (dir_ / name).string(), [](const SafeFileWriter::Append &append) { append("x"); },
      SafeFileWriter::Temporary::Named);
  ASSERT_EQ(entries(), 1u);
  const std::string temporary = fs::directory_iterator(dir_)->path().filename().string();
  // 200 bytes at most: "a" and 99 whole characters.
  EXPECT_EQ(temporary.substr(0, temporary.find(".parlento-")), "." + name.substr(0, 199));
}

} // namespace safe_file_writer_test
} // namespace cli::platform::io
