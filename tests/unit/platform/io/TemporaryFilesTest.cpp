/*
 * Checks TemporaryFiles::Entry in a directory made by mkdtemp: an entry deletes its file when it
 * leaves scope unless it was released under TemporaryFiles::lock(), and create refuses a name that
 * already exists.
 */
#include "cli/platform/io/TemporaryFiles.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace cli::platform::io {
namespace temporary_files_test {
namespace fs = std::filesystem;

TEST(TemporaryFiles, anEntryRemovesItsFileUnlessReleased) {
  std::string pattern = (fs::temp_directory_path() / "parlento-entries-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // The entries create their files relative to this descriptor.
  const int folder = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY);
  {
    TemporaryFiles::Entry dropped;
    ASSERT_GE(::close(dropped.create(folder, "dropped")), 0);
    TemporaryFiles::Entry kept;
    ASSERT_GE(::close(kept.create(folder, "kept")), 0);
    EXPECT_LT(kept.create(folder, "kept"), 0) << "a name already there is never taken over";
    kept.release(TemporaryFiles::lock());
  }
  // Both entries have been destroyed by this point.
  EXPECT_FALSE(fs::exists(fs::path(pattern) / "dropped"));
  EXPECT_TRUE(fs::exists(fs::path(pattern) / "kept"));
  ::close(folder);
  fs::remove_all(pattern);
}

} // namespace temporary_files_test
} // namespace cli::platform::io
