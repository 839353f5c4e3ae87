#include "cli/commands/impl/download/WriterPool.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <zlib.h>

namespace cli::commands::impl::download {
namespace writer_pool_test {
namespace fs = std::filesystem;

platform::Bytes zlibOf(const std::string &text) {
  uLongf length = compressBound(static_cast<uLong>(text.size()));
  platform::Bytes data(length);
  EXPECT_EQ(compress(data.data(), &length, reinterpret_cast<const Bytef *>(text.data()), text.size()), Z_OK);
  data.resize(length);
  return data;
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
  std::vector<platform::Bytes> records;
  for (int index = 0; index < 300; ++index) {
    records.push_back(zlibOf("content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x')));
  }
  WriterPool pool(GetParam());
  for (int index = 0; index < 300; ++index) {
    pool.submit(target(index), records[static_cast<std::size_t>(index)], 1'000'000);
  }
  pool.finish();
  for (int index = 0; index < 300; ++index) {
    EXPECT_EQ(readFile(target(index)),
              "content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x'));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 300);
}

TEST_P(WriterPoolTest, theFirstFailureInOrderIsReported) {
  const platform::Bytes record = zlibOf("content");
  const std::string firstMissing = (dir_ / "missing-1" / "a.txt").string();
  const std::string laterMissing = (dir_ / "missing-2" / "b.txt").string();
  WriterPool pool(GetParam());
  try {
    for (int index = 0; index < 400; ++index) {
      pool.submit(index == 150 ? firstMissing : index == 160 ? laterMissing : target(index), record, 100);
    }
    pool.finish();
    ADD_FAILURE() << "no failure was reported";
  } catch (const platform::io::MpIOException &error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + firstMissing + ".");
  }
  // Every file before the failed one is in place; no temporary file is left anywhere.
  for (int index = 0; index < 150; ++index) {
    EXPECT_EQ(readFile(target(index)), "content") << index;
  }
  for (const auto &entry : fs::recursive_directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".parlento-"), std::string::npos) << entry.path();
  }
}

TEST_P(WriterPoolTest, aTargetWrittenSeveralTimesKeepsTheLastContent) {
  std::vector<platform::Bytes> records;
  for (int round = 0; round < 50; ++round) {
    records.push_back(zlibOf(std::string(static_cast<std::size_t>(50 - round) * 1000, 'a') + std::to_string(round)));
  }
  WriterPool pool(GetParam());
  for (int round = 0; round < 50; ++round) {
    pool.submit(target(round % 3), records[static_cast<std::size_t>(round)], 1'000'000);
  }
  pool.finish();
  for (int index = 0; index < 3; ++index) {
    const int last = 49 - (49 - index) % 3; // the last round that wrote this target
    EXPECT_EQ(readFile(target(index)),
              std::string(static_cast<std::size_t>(50 - last) * 1000, 'a') + std::to_string(last));
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, WriterPoolTest, ::testing::Values(0u, 4u));

} // namespace writer_pool_test
} // namespace cli::commands::impl::download
