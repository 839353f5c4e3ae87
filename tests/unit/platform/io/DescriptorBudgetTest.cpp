#include "cli/platform/io/DescriptorBudget.hpp"

#include "cli/platform/io/UniqueFd.hpp"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace cli::platform::io {
namespace descriptor_budget_test {

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count - 1; // the listing's own
}

// Each test changes the process's limit of open files; it is put back afterwards.
class DescriptorBudgetTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0); }
  void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  void setSoftLimit(rlim_t soft) {
    rlimit limit = saved_;
    limit.rlim_cur = soft;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  }

  rlimit saved_{};
};

TEST_F(DescriptorBudgetTest, whatIsLeftOfTheLimitBesideTheOpenDescriptorsAndTheReserve) {
  constexpr std::size_t kReserve = 32;
  const std::size_t open = openDescriptors();
  setSoftLimit(open + kReserve + 50);
  EXPECT_EQ(DescriptorBudget::available(), 50U);
  std::vector<UniqueFd> more;
  for (int index = 0; index < 5; ++index) {
    more.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(more.back());
  }
  EXPECT_EQ(DescriptorBudget::available(), 45U);
  // Less than the reserve left: one, never none.
  setSoftLimit(openDescriptors() + 3);
  EXPECT_EQ(DescriptorBudget::available(), 1U);
}

TEST_F(DescriptorBudgetTest, raisingTheLimitTakesTheSoftLimitToTheHardOne) {
  if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max <= openDescriptors() + 64) {
    GTEST_SKIP() << "the hard limit leaves no room below it";
  }
  setSoftLimit(openDescriptors() + 64);
  DescriptorBudget::raiseLimit();
  rlimit raised{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
  EXPECT_EQ(raised.rlim_cur, saved_.rlim_max);
}

// Half to the folders held open, the rest to the files written ahead: the two together never pass what is left,
// and the folders always get one.
TEST(DescriptorBudgetSplit, theFoldersAndTheFilesShareWhatIsLeft) {
  struct Row {
    std::size_t descriptors;
    std::size_t heldFolders;
    std::size_t window;
  };
  const Row rows[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {27, 13, 14}, {220, 110, 110}, {4096, 2048, 2048}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.descriptors);
    const DescriptorBudget::Split split = DescriptorBudget::split(row.descriptors);
    EXPECT_EQ(split.heldFolders, row.heldFolders);
    EXPECT_EQ(split.window, row.window);
    EXPECT_LE(split.heldFolders + split.window, std::max<std::size_t>(row.descriptors, 1));
  }
}

} // namespace descriptor_budget_test
} // namespace cli::platform::io
