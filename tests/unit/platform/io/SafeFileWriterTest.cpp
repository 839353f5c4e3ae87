#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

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
  try {
    SafeFileWriter::write(target, "x");
    FAIL() << "no exception";
  } catch (const platform::io::MpIOException &e) {
    EXPECT_EQ(*e.message(), "Exception occurred while writing file " + target);
    EXPECT_NE(e.cause(), nullptr);
  }
  EXPECT_EQ(entries(), 1u);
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
    failed = *e.message() == "Exception occurred while writing file " + target.string();
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entries(), 1u);
}

} // namespace safe_file_writer_test
} // namespace cli::platform::io
