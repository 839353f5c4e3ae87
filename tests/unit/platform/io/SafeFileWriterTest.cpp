#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
    EXPECT_EQ(*e.message(), "Cannot open file " + target + ".");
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
      EXPECT_EQ(*e.message(), "Cannot open file " + target + ".");
      EXPECT_EQ(exceptions::messageOf(e.cause()), "Is a directory");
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
      EXPECT_EQ(*e.message(), row.message);
      EXPECT_EQ(exceptions::messageOf(e.cause()), row.cause);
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
    failed = *e.message() == "Exception occurred while writing file " + target.string() + ".";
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
      EXPECT_EQ(*e.message(), "Exception occurred while writing file " + target.string() + ".");
      EXPECT_EQ(exceptions::messageOf(e.cause()), "Input/output error");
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
      EXPECT_EQ(*e.message(), "Exception occurred while writing file " + target.string() + ".");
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

// A named file is closed before it is named, so the replaced file's permission bits are set through its name:
// whatever is planted at that name meanwhile (a link to another file) is neither changed nor put in place.
TEST_F(SafeFileWriterTest, aLinkPlantedAtTheTemporaryNameIsNeitherFollowedNorNamed) {
  const fs::path target = dir_ / "strings.xml";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const UniqueFd folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  StagedFile staged = SafeFileWriter::stage(
      folder.get(), target.string(), [](const SafeFileWriter::Append &append) { append("new"); },
      SafeFileWriter::Temporary::Named);
  fs::path temporary;
  for (const auto &entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().find(".parlento-") != std::string::npos) {
      temporary = entry.path();
    }
  }
  ASSERT_FALSE(temporary.empty());
  fs::remove(temporary);
  fs::create_symlink(victim, temporary);
  try {
    SafeFileWriter::commit(std::move(staged), folder.get(), "strings.xml", target.string());
    ADD_FAILURE() << "no exception";
  } catch (const MpIOException &e) {
    EXPECT_EQ(*e.message(), "Cannot open file " + target.string() + ".");
  }
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(readFile(target), "old");
  struct stat info {};
  ASSERT_EQ(::stat(victim.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(readFile(victim), "keep me");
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
