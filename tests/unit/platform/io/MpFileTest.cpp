/*
 * Tests MpFile's path normalisation, text reading with cleanup and size limits, and classification
 * of entry kinds. It also covers properties cached per object, lookup errors, directory creation
 * and paths holding a NUL. The fixture gives each test a fresh folder under the temporary
 * directory, and the helpers write files into it by name.
 */
#include "cli/platform/io/MpFile.hpp"

#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mp_file_test {

namespace fs = std::filesystem;
using cli::platform::io::FileType;
using cli::platform::io::MpFile;
using cli::platform::io::MpIOException;

class MpFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer must be writable.
    std::string pattern = (fs::temp_directory_path() / "parlento-mpfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // A failed test's folder is left behind for inspection.
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }
  std::string at(const std::string &name) const { return (dir_ / name).string(); }
  std::string write(const std::string &name, const std::string &bytes) const {
    // The temporary stream is destroyed at the end of the statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return at(name);
  }
  // This unwraps an exception_ptr cause to compare its text.
  static std::string messageOf(const std::exception_ptr &error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &caught) {
      return caught.what();
    }
  }

  fs::path dir_;
};

TEST(MpFile, normalisesPathIntoParentAndName) {
  struct Row {
    const char *given;
    const char *path;
    const char *parent;
    const char *name;
  };
  // Backslashes become slashes and trailing slashes are dropped, while interior "//" and "." are
  // kept as given. Root and the empty path both give empty parts.
  const Row rows[] = {
      {"dir\\sub\\file.txt", "dir/sub/file.txt", "dir/sub", "file.txt"},
      {"a/b/", "a/b", "a", "b"},
      {"a/b///", "a/b", "a", "b"},
      {"file.txt", "file.txt", "", "file.txt"},
      {"/x", "/x", "", "x"},
      {"/", "", "", ""},
      {"", "", "", ""},
      {"a//b/./c", "a//b/./c", "a//b/.", "c"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.given);
    const MpFile file(row.given);
    EXPECT_EQ(file.path(), row.path);
    EXPECT_EQ(file.parent(), row.parent);
    EXPECT_EQ(file.name(), row.name);
  }
  // "/" normalises to an empty path, which names nothing.
  EXPECT_FALSE(MpFile("/").exists());
  EXPECT_FALSE(MpFile("").exists());
}

TEST(MpFile, childJoinsAndNormalises) {
  EXPECT_EQ(MpFile("").child("x").path(), "x");
  // A parent of only spaces joins like an empty one.
  EXPECT_EQ(MpFile("  ").child("x").path(), "x");
  EXPECT_EQ(MpFile("a").child("b/").path(), "a/b");
  EXPECT_EQ(MpFile("a\\").child("b\\c").path(), "a/b/c");
}

TEST_F(MpFileTest, readTextPreparesTheText) {
  struct Row {
    const char *label;
    std::string bytes;
    std::string text;
  };
  // The rows show several cleanups: the text is trimmed at both ends and ends at the first zero
  // byte. Every malformed or truncated sequence becomes the same three-byte replacement. A leading
  // byte-order mark is kept.
  const Row rows[] = {
      {"tab and newline", "a\tb\n", "a b"},
      {"zero byte ends the text", std::string("ab\0cd", 5), "ab"},
      {"empty", "", ""},
      {"surrounding unicode spaces", "\xC2\xA0 x \xE3\x80\x80", "x"},
      {"malformed bytes",
       "a\xFF"
       "b\xC3",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"truncated three-byte sequence",
       "\xE2\x82"
       "x",
       "\xEF\xBF\xBD"
       "x"},
      {"byte-order mark kept", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},
      {"exactly one chunk", std::string(4096, 'z'), std::string(4096, 'z')},
      {"several chunks", std::string(10000, 'q') + "end", std::string(10000, 'q') + "end"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // Every row overwrites the same f.txt.
    EXPECT_EQ(MpFile(write("f.txt", row.bytes)).readText(), row.text);
  }
}

TEST_F(MpFileTest, readTextFailures) {
  // Open failures carry no cause.
  try {
    MpFile(at("missing.txt")).readText();
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(*testing_support::messageText(error.message()), "Cannot open file " + at("missing.txt") + ".");
    EXPECT_EQ(error.cause(), nullptr);
  }
  // The path names the test folder itself, so reading fails after opening and the error wraps a
  // cause.
  try {
    MpFile(dir_.string() + "/").readText();
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(*testing_support::messageText(error.message()),
              "Exception occurred while reading file " + dir_.string() + ".");
    ASSERT_NE(error.cause(), nullptr);
    EXPECT_EQ(messageOf(error.cause()), "Cannot read file `" + dir_.string() + "`. Error ocurred.");
  }
  // A newline in the path appears escaped in the message.
  try {
    MpFile(at("missing\n.txt")).readText();
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(*testing_support::messageText(error.message()), "Cannot open file " + at("missing\\u000a.txt") + ".");
  }
}

TEST_F(MpFileTest, readTextRefusesAFileLargerThanItsLimit) {
  // The content is 13 bytes including the leading space: a limit of 13 passes and the result is
  // trimmed.
  const std::string path = write("f.txt", " twelve bytes");
  EXPECT_EQ(MpFile(path).readText(13), "twelve bytes");
  // The symlink makes an endless file, and its 2^20 limit is shown as "1 MiB".
  fs::create_symlink("/dev/zero", dir_ / "endless");
  struct Row {
    std::string path;
    std::uint64_t limit;
    std::string message;
  };
  const Row rows[] = {
      {path, 12, "File " + path + " is larger than 12 bytes."},
      {at("endless"), std::uint64_t{1} << 20, "File " + at("endless") + " is larger than 1 MiB."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    try {
      MpFile(row.path).readText(row.limit);
      FAIL() << "expected MpIOException";
    } catch (const MpIOException &error) {
      EXPECT_EQ(*testing_support::messageText(error.message()), row.message);
      EXPECT_EQ(error.cause(), nullptr);
    }
  }
}

TEST_F(MpFileTest, typeOfEveryKindOfEntry) {
  write("file.txt", "abc");
  fs::create_directory(dir_ / "folder");
  // A link to a folder counts as a directory, while a dangling link counts as missing, so symlinks
  // are followed.
  fs::create_symlink(dir_ / "folder", dir_ / "link-to-folder");
  fs::create_symlink(dir_ / "gone", dir_ / "dangling");
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  // Binding the socket creates an entry that exists but matches no FileType.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = at("sock");
  // address is zero-filled, so copying a shorter path leaves a terminating NUL.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  ::close(sock);

  struct Row {
    std::string path;
    std::vector<FileType> type;
    bool isFile, isDirectory, exists;
  };
  const Row rows[] = {
      {at("file.txt"), {FileType::FILE}, true, false, true},
      {at("folder"), {FileType::DIRECTORY}, false, true, true},
      {at("link-to-folder"), {FileType::DIRECTORY}, false, true, true},
      {at("dangling"), {FileType::NOT_EXISTS}, false, false, false},
      {at("missing"), {FileType::NOT_EXISTS}, false, false, false},
      {at("pipe"), {FileType::FIFO}, false, false, true},
      {at("sock"), {}, false, false, true},
      {"/dev/null", {FileType::CHARACTER_DEVICE}, false, false, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    const MpFile file(row.path);
    EXPECT_EQ(file.type(), row.type);
    EXPECT_EQ(file.isFile(), row.isFile);
    EXPECT_EQ(file.isDirectory(), row.isDirectory);
    EXPECT_EQ(file.exists(), row.exists);
  }
  EXPECT_EQ(MpFile(at("file.txt")).size(), 3);
  EXPECT_EQ(MpFile(write("empty", "")).size(), 0);
  // A missing entry reports size -1.
  EXPECT_EQ(MpFile(at("missing")).size(), -1);
}

TEST_F(MpFileTest, propertiesAreComputedOnceAndCopiesAskAgain) {
  // exists is answered once per object and kept.
  const MpFile file(at("later.txt"));
  EXPECT_FALSE(file.exists());
  write("later.txt", "x");
  EXPECT_FALSE(file.exists()) << "the first answer is kept";
  EXPECT_TRUE(MpFile(file).exists()) << "a copy is a new object";
}

// Only the missing kinds say that nothing is there; the rest is the system's own reason, asked anew each time.
TEST_F(MpFileTest, lookupErrorTellsAMissingEntryFromOneThatCannotBeLookedAt) {
  write("plain", "x");
  // The link points to itself, so resolving it gives ELOOP.
  fs::create_symlink("looped", dir_ / "looped");
  fs::create_symlink("nowhere", dir_ / "dangling");
  struct Row {
    std::string path;
    int error;
  };
  // A path holding a NUL gives ENOENT, even though its part before the NUL names "plain".
  const Row rows[] = {
      {at("plain"), 0},         {at("missing"), ENOENT},
      {at("dangling"), ENOENT}, {at("plain/below"), ENOTDIR},
      {at("looped"), ELOOP},    {at("plain") + std::string(1, '\0') + "x", ENOENT},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path.substr(0, row.path.find('\0')));
    EXPECT_EQ(MpFile(row.path).lookupError(), row.error);
  }
  const MpFile later(at("later"));
  EXPECT_EQ(later.lookupError(), ENOENT);
  write("later", "x");
  EXPECT_EQ(later.lookupError(), 0);
}

TEST_F(MpFileTest, mkdirsCreatesMissingAncestors) {
  const MpFile deep(at("a/b/c"));
  deep.mkdirs();
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  EXPECT_FALSE(deep.exists()) << "the object keeps the answer read before creating";
  EXPECT_TRUE(MpFile(at("a/b/c")).isDirectory());

  write("plain", "x");
  // mkdirs on an existing file leaves it a regular file and does not throw.
  MpFile(at("plain")).mkdirs();
  EXPECT_TRUE(fs::is_regular_file(at("plain")));
  MpFile(at("a")).mkdirs(); // already there: nothing happens
  EXPECT_TRUE(fs::is_directory(at("a/b")));
}

TEST_F(MpFileTest, aPathHoldingANulNamesNothingAndNothingIsMadeForIt) {
  // The system would read each of these only up to the NUL: "escape" beside the folder, or "plain" itself.
  write("plain", "kept");
  const std::string rows[] = {at("escape") + std::string(1, '\0') + "/../inside/x.txt",
                              at("plain") + std::string(1, '\0') + "x"};
  for (const std::string &path : rows) {
    SCOPED_TRACE(path.substr(0, path.find('\0')));
    const MpFile file(path);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.size(), -1);
    // The parent still holds the NUL, so mkdirs creates nothing.
    MpFile(file.parent()).mkdirs();
    EXPECT_THROW(file.readText(), MpIOException);
  }
  EXPECT_FALSE(fs::exists(at("escape")));
  EXPECT_FALSE(fs::exists(at("inside")));
  // The file named by the text before the NUL keeps its content.
  std::ifstream in(at("plain"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST(MpFile, toStringNamesPathAndKind) {
  EXPECT_EQ(MpFile("x/y.txt").toString(), "File(name='y.txt', path='x/y.txt', isFile=false, isDirectory=false)");
  // The trailing slash is dropped from the path and name, and "/dev" reports isDirectory.
  EXPECT_EQ(MpFile("/dev/").toString(), "File(name='dev', path='/dev', isFile=false, isDirectory=true)");
}

} // namespace mp_file_test
