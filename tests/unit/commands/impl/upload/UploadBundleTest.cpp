/*
 * Tests UploadBundle, which packs an UploadRequest and the files to upload into a TmpFileWriter
 * buffer. Record 0 holds the request as JSON, and each file becomes a record under its appendId.
 * The records helper reads the bytes back with TmpFileReader into an id-to-content map. The tests
 * cover the record layout, open and read failures, which kinds of file are read depending on
 * SourceLink, the 5 MiB limit, equality of the multi-threaded build with a sequential write,
 * failing thread starts, and which failure wins when several files fail.
 */
#include "cli/commands/impl/upload/UploadBundle.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/TmpFileReader.hpp"
#include "support/MessageText.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace cli::commands::impl::upload {
namespace upload_bundle_test {

namespace fs = std::filesystem;
using models::OutputFile;
using models::UploadFile;
using models::UploadRequest;
using platform::io::MpIOException;

class UploadBundleTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-bundle-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(root_);
    }
  }
  // The helper writes the content in binary mode and sets only the appendId, so the file's record
  // id is the one given here.
  OutputFile file(const std::string &name, const std::string &content, std::int32_t appendId) {
    std::ofstream(root_ / name, std::ios::binary) << content;
    UploadFile data;
    data.appendId = appendId;
    return OutputFile{std::make_shared<const platform::io::MpFile>((root_ / name).string()), data};
  }
  // This is the least request the bundle needs; the tests compare its JSON and leave everything
  // else at its default.
  static UploadRequest request() {
    UploadRequest request;
    request.readKey = "r";
    request.writeKey = "w";
    request.keySeparator = ".";
    return request;
  }
  static std::map<std::int32_t, std::string> records(platform::ByteView bundle) {
    // TmpFileReader fills the holder's data with one byte sequence per record id. The helper
    // copies each into a string for easy comparison.
    platform::helpers::DataHolder holder;
    platform::io::TmpFileReader(holder).load(bundle);
    std::map<std::int32_t, std::string> result;
    for (const auto &[id, bytes] : holder.data) {
      result[id] = std::string(bytes.begin(), bytes.end());
    }
    return result;
  }

  fs::path root_;
};

TEST_F(UploadBundleTest, holdsTheRequestFirstThenEachFileUnderItsAppendId) {
  std::string large(10'000, 'x');
  // A NUL in the middle shows the content is copied as bytes, not cut at the first zero byte.
  large[5000] = '\0';
  const std::vector<OutputFile> files = {file("a.json", "{\"a\":1}", 1), file("empty.json", "", 2),
                                         file("large.bin", large, 3)};
  UploadRequest withFiles = request();
  withFiles.files = {files[0].data, files[1].data, files[2].data};
  const platform::io::TmpFileWriter writer = UploadBundle::build(withFiles, files, LimitCheck::Apply);

  const platform::ByteView bytes = writer.bytes();
  ASSERT_GE(bytes.size(), 12u);
  // The first four bytes are 0, 0, 0, 1, and bytes 8 to 11 are all zero, the id of the request
  // record.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<std::uint8_t>{0, 0, 0, 0}))
      << "record 0 comes first";
  const auto content = records(bytes);
  // The request carries its defaults, and each file entry shows only the appendId the helper set.
  EXPECT_EQ(content.at(0), R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,)"
                           R"("appVersion":0,"files":[{"appendId":1},{"appendId":2},{"appendId":3}],)"
                           R"("keySeparator":".","includeKeys":[],"excludeKeys":[]})");
  EXPECT_EQ(content.at(1), "{\"a\":1}");
  // An empty file still gets a record, with empty content.
  EXPECT_EQ(content.at(2), "");
  EXPECT_EQ(content.at(3), large);
}

TEST_F(UploadBundleTest, aMissingFileCannotBeOpened) {
  OutputFile gone = file("gone.json", "x", 1);
  // The file is removed after its OutputFile was made, as happens when a file disappears between
  // scan and upload.
  fs::remove(root_ / "gone.json");
  platform::io::TmpFileWriter writer;
  try {
    UploadBundle::writeFile(writer, gone);
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()), "Cannot open file " + gone.file->path() + ".");
    // A file that cannot be opened fails with no cause attached, unlike a failed read.
    EXPECT_FALSE(error.cause());
  }
}

// A regular file whose read fails: the process's own memory, read from address 0, which is never mapped.
TEST_F(UploadBundleTest, aReadErrorNamesTheFileAndKeepsTheCause) {
  const OutputFile unreadable{std::make_shared<const platform::io::MpFile>("/proc/self/mem"), UploadFile{}};
  platform::io::TmpFileWriter writer;
  try {
    UploadBundle::writeFile(writer, unreadable);
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "Exception occurred while writing file /proc/self/mem to temp file.");
    // The read failure is kept as the cause, under a message that names the file.
    EXPECT_EQ(testing_support::causeText(error.cause()), "Cannot read file `/proc/self/mem`. Error ocurred.");
  }
}

// The file may have changed since the scan took it. Only a regular file is read, and a link only where the scan
// followed one; anything else is a file that cannot be opened, and nothing waits (a pipe without a writer).
TEST_F(UploadBundleTest, onlyARegularFileIsReadAndALinkOnlyWhereTheScanFollowedOne) {
  std::ofstream(root_ / "real.json") << "real";
  fs::create_directory(root_ / "folder.json");
  ASSERT_EQ(::mkfifo((root_ / "pipe.json").c_str(), 0600), 0);
  fs::create_symlink(root_ / "real.json", root_ / "link.json");
  fs::create_symlink(root_ / "pipe.json", root_ / "link-to-pipe.json");
  struct Row {
    std::string path;
    models::SourceLink link;
    bool read;
  };
  // The same link is read only when its row says the scan followed it. Folders, pipes, devices and
  // a followed link to a pipe all fail as files that cannot be opened.
  const Row rows[] = {
      {(root_ / "real.json").string(), models::SourceLink::NotFollowed, true},
      {(root_ / "link.json").string(), models::SourceLink::Followed, true},
      {(root_ / "link.json").string(), models::SourceLink::NotFollowed, false},
      {(root_ / "folder.json").string(), models::SourceLink::NotFollowed, false},
      {(root_ / "pipe.json").string(), models::SourceLink::NotFollowed, false},
      {(root_ / "link-to-pipe.json").string(), models::SourceLink::Followed, false},
      {"/dev/zero", models::SourceLink::NotFollowed, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    UploadFile data;
    data.appendId = 1;
    const OutputFile source{std::make_shared<const platform::io::MpFile>(row.path), data, row.link};
    platform::io::TmpFileWriter writer;
    try {
      UploadBundle::writeFile(writer, source);
      EXPECT_TRUE(row.read);
      // Only readable rows reach this point. Each of them resolves to real.json, whose content is
      // "real".
      EXPECT_EQ(records(writer.bytes()).at(1), "real");
    } catch (const MpIOException &error) {
      EXPECT_FALSE(row.read);
      EXPECT_EQ(testing_support::messageText(error.message()), "Cannot open file " + row.path + ".");
    }
  }
}

TEST_F(UploadBundleTest, theLimitAllowsExactlyFiveMebibytes) {
  // 5,242,880 is 5 × 1024 × 1024 and is itself allowed; one byte more fails.
  EXPECT_NO_THROW(UploadBundle::checkSize(5'242'880));
  try {
    UploadBundle::checkSize(5'242'881);
    FAIL() << "expected UploadException";
  } catch (const exceptions::UploadException &error) {
    ASSERT_TRUE(testing_support::messageText(error.message()));
    // The message's total length is checked, so its tail after this opening is pinned down as
    // well.
    EXPECT_EQ(testing_support::messageText(error.message())->size(), 207u);
    EXPECT_TRUE(
        testing_support::messageText(error.message())
            ->starts_with(
                "The maximum upload size is 5MB. You are trying to send too large data set.\nNote: Uploaded data are "
                "automatically compressed and 5MB limit is applied AFTER the compression.  "));
  }
}

TEST_F(UploadBundleTest, anOversizedBundleFailsUnlessTheCheckIsSkipped) {
  // Random bytes do not compress, so the bundle outgrows the limit.
  std::string noise(5'300'000, '\0');
  // A linear congruential generator with a fixed seed gives the same noise on every run; each byte
  // is the top 8 bits of the state.
  std::uint32_t state = 12345;
  for (char &c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  // At 5,300,000 bytes, the noise alone exceeds the 5,242,880-byte limit.
  const std::vector<OutputFile> files = {file("noise.bin", noise, 1)};
  EXPECT_THROW(UploadBundle::build(request(), files, LimitCheck::Apply), exceptions::UploadException);
  // With the check skipped, the oversized bundle is still built, and its bytes exceed kSizeLimit.
  EXPECT_GT(UploadBundle::build(request(), files, LimitCheck::Skip).bytes().size(), UploadBundle::kSizeLimit);
}

TEST_F(UploadBundleTest, aBatchBuiltAheadOnSeveralThreadsIsTheSequentialBundle) {
  std::vector<OutputFile> files;
  // 60 files of different sizes (index × 97 letters plus the index) give the threads unequal work,
  // so their finishing order varies.
  for (std::int32_t index = 1; index <= 60; ++index) {
    files.push_back(file("f" + std::to_string(index) + ".json",
                         std::string(static_cast<std::size_t>(index) * 97, static_cast<char>('a' + index % 26)) +
                             std::to_string(index),
                         index));
  }
  platform::io::TmpFileWriter sequential;
  // The reference is built record by record on one thread: the request first, then each file in
  // order.
  UploadBundle::writeRequest(sequential, request());
  for (const OutputFile &each : files) {
    UploadBundle::writeFile(sequential, each);
  }
  const platform::io::TmpFileWriter built = UploadBundle::build(request(), files, LimitCheck::Apply);
  // The whole buffers are compared byte for byte, so record order as well as content must match.
  EXPECT_EQ(built.buffer().toByteArray(), sequential.buffer().toByteArray());
}

TEST_F(UploadBundleTest, compressionThreadsThatCannotAllStartFailTheBuildPlainly) {
  // Per the skip message, fewer than 3 hardware threads means the batch is built on fewer than two
  // threads, so no second start happens.
  if (std::thread::hardware_concurrency() < 3) {
    GTEST_SKIP() << "the batch is built on fewer than two threads here";
  }
  std::vector<OutputFile> files;
  for (std::int32_t index = 1; index <= 60; ++index) {
    files.push_back(file("f" + std::to_string(index) + ".json", std::to_string(index), index));
  }
  // The second start runs out of memory: the first thread is already at work and must be joined.
  unsigned starts = 0;
  // The probe runs on each thread start. Its second call fails the way a start fails for lack of
  // memory.
  platform::THREAD_START_PROBE = [&] {
    if (starts++ == 1) {
      throw std::bad_alloc();
    }
  };
  try {
    UploadBundle::build(request(), files, LimitCheck::Apply);
    ADD_FAILURE() << "expected ThreadStartException";
  } catch (const platform::ThreadStartException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "The threads that compress the files to upload could not be started: not enough "
              "memory.");
  }
  // The hook is cleared before any later assertion, so no other test sees it.
  platform::THREAD_START_PROBE = nullptr;
  // Exactly two starts are tried, so no further thread is started after the failure.
  EXPECT_EQ(starts, 2U);
}

TEST_F(UploadBundleTest, theFirstFailingFileInOrderDecidesTheFailure) {
  std::vector<OutputFile> files;
  for (std::int32_t index = 1; index <= 60; ++index) {
    files.push_back(file("f" + std::to_string(index) + ".json", std::to_string(index), index));
  }
  // A file that cannot be read fails when it is read, a removed file when it is opened: the earlier one in the
  // batch is reported.
  fs::remove(root_ / "f41.json");
  fs::remove(root_ / "f23.json");
  // f23 becomes a followed link to /proc/self/mem, which opens but fails when read. It is
  // files[22], since the names count from 1.
  fs::create_symlink("/proc/self/mem", root_ / "f23.json");
  files[22].link = models::SourceLink::Followed;
  // Threads may finish in any order, so several runs check that the failure in the earlier file,
  // f23, is reported every time.
  for (int attempt = 0; attempt < 5; ++attempt) {
    try {
      UploadBundle::build(request(), files, LimitCheck::Apply);
      FAIL() << "expected MpIOException";
    } catch (const MpIOException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()),
                "Exception occurred while writing file " + files[22].file->path() + " to temp file.");
    }
  }
  // With f23 gone as well, both files fail at opening, and f23 is still the one reported.
  fs::remove(root_ / "f23.json");
  try {
    UploadBundle::build(request(), files, LimitCheck::Apply);
    FAIL() << "expected MpIOException";
  } catch (const MpIOException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()), "Cannot open file " + files[22].file->path() + ".");
  }
}

} // namespace upload_bundle_test
} // namespace cli::commands::impl::upload
