#include "cli/platform/Tools.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::platform {
namespace tools_test {

TEST(PlatformTools, getenvTellsAnEmptyValueFromAnUnsetVariable) {
  const std::string name = "PARLENTO_TOOLS_TEST_VARIABLE";
  ::unsetenv(name.c_str());
  EXPECT_EQ(getenv(name), std::nullopt);
  ::setenv(name.c_str(), "", 1);
  EXPECT_EQ(getenv(name), std::optional<std::string>(""));
  ::setenv(name.c_str(), "ž value", 1);
  EXPECT_EQ(getenv(name), std::optional<std::string>("ž value"));
  ::unsetenv(name.c_str());
}

TEST(PlatformTools, printlnErrWritesTheTextWithoutTrailingWhiteSpaceAndControlCharacters) {
  struct Row {
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {"", "\n"},
      {"100%s done %d %n", "100%s done %d %n\n"}, // no format interpretation
      {"  kept in front \t\r\n", "  kept in front\n"},
      {"\n\n", "\n"},
      {"reply `\x1b]0;OWNED\x07\x1b[2J`\tend", "reply `\\u001b]0;OWNED\\u0007\\u001b[2J`\tend\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    testing::internal::CaptureStderr();
    printlnErr(row.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.written);
  }
}

} // namespace tools_test
} // namespace cli::platform
