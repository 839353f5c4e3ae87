#include "cli/platform/io/DescriptorBudget.hpp"

#include "cli/platform/io/UniqueFd.hpp"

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

} // namespace descriptor_budget_test
} // namespace cli::platform::io
