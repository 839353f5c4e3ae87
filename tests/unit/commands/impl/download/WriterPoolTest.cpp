#include "cli/commands/impl/download/WriterPool.hpp"

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

namespace cli::commands::impl::download {
namespace writer_pool_test {
namespace fs = std::filesystem;

platform::io::SafeFileWriter::Producer textOf(std::string text) {
  return [text = std::move(text)](const platform::io::SafeFileWriter::Append &append) { append(text); };
}

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WriterPoolTest : public ::testing::TestWithParam<unsigned> {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-pool-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string target(int index) const { return (dir_ / ("file-" + std::to_string(index) + ".txt")).string(); }

  fs::path dir_;
};

TEST_P(WriterPoolTest, writesEveryFileWithItsContent) {
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam());
  for (int index = 0; index < 300; ++index) {
    pool.submit(target(index),
                textOf("content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x')));
  }
  pool.finish();
  for (int index = 0; index < 300; ++index) {
    EXPECT_EQ(readFile(target(index)),
              "content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x'));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 300);
}

TEST_P(WriterPoolTest, theFirstFailureInOrderIsReportedAndNothingAfterItIsWritten) {
  // A file where a folder is needed: the first blocks target 150, the second target 160.
  std::ofstream(dir_ / "blocker-1") << "a file";
  std::ofstream(dir_ / "blocker-2") << "a file";
  const std::string firstBlocked = (dir_ / "blocker-1" / "a.txt").string();
  const std::string laterBlocked = (dir_ / "blocker-2" / "b.txt").string();
  // Target 170's folder is made only when its turn comes, not when it is queued.
  const std::string laterFolder = (dir_ / "later" / "c.txt").string();
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam());
  try {
    for (int index = 0; index < 400; ++index) {
      pool.submit(index == 150   ? firstBlocked
                  : index == 160 ? laterBlocked
                  : index == 170 ? laterFolder
                                 : target(index),
                  textOf("content"));
    }
    pool.finish();
    ADD_FAILURE() << "no failure was reported";
  } catch (const platform::io::MpIOException &error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + firstBlocked + ".");
    EXPECT_EQ(exceptions::messageOf(error.cause()), "Not a directory");
  }
  std::size_t entries = 0;
  for (const auto &entry : fs::recursive_directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".parlento-"), std::string::npos) << entry.path();
    ++entries;
  }
  // The files before the failed one and the two blockers; nothing after it.
  EXPECT_EQ(entries, 152U);
  for (int index = 0; index < 150; ++index) {
    EXPECT_EQ(readFile(target(index)), "content") << index;
  }
}

TEST_P(WriterPoolTest, aTargetWrittenSeveralTimesKeepsTheLastContent) {
  // The same file under several spellings of its folder.
  const std::string spellings[] = {"/", "//", "/./", "/sub/../"};
  fs::create_directory(dir_ / "sub");
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam());
  for (int round = 0; round < 50; ++round) {
    // Earlier contents are longer, so they take longer to write.
    const std::string name = "file-" + std::to_string(round % 3) + ".txt";
    pool.submit(dir_.string() + spellings[round % 4] + name,
                textOf(std::string(static_cast<std::size_t>(50 - round) * 1000, 'a') + std::to_string(round)));
  }
  pool.finish();
  for (int index = 0; index < 3; ++index) {
    const int last = 49 - (49 - index) % 3; // the last round that wrote this target
    EXPECT_EQ(readFile(target(index)),
              std::string(static_cast<std::size_t>(50 - last) * 1000, 'a') + std::to_string(last));
  }
}

// Large files are not written far ahead of the one to be put in place next: what waits on the disk stays
// bounded while the first file is slow to finish.
TEST_P(WriterPoolTest, largeFilesAreNotPiledUpAheadOfTheNextInOrder) {
  if (GetParam() == 0) {
    GTEST_SKIP() << "written at once: nothing is ahead of anything";
  }
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam());
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  const std::string big(16 << 20, 'b');
  pool.submit(target(0), [&](const platform::io::SafeFileWriter::Append &append) {
    released.wait();
    append("first");
  });
  for (int index = 1; index <= 40; ++index) {
    pool.submit(target(index), [&](const platform::io::SafeFileWriter::Append &append) {
      ++started;
      append(big);
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // 256 MiB is sixteen of them, and up to three more threads may be writing one each.
  EXPECT_LE(started.load(), 19);
  release.set_value();
  pool.finish();
  EXPECT_EQ(started.load(), 40);
  EXPECT_EQ(readFile(target(0)), "first");
  EXPECT_EQ(fs::file_size(target(40)), big.size());
}

INSTANTIATE_TEST_SUITE_P(Threads, WriterPoolTest, ::testing::Values(0u, 4u));

} // namespace writer_pool_test
} // namespace cli::commands::impl::download
