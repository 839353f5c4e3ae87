/*
 * Checks chooseEndpoint's precedence. A non-blank local port wins and gives a localhost URL with
 * the port inserted as typed; otherwise the test flag selects the testing URL; otherwise the given
 * URL is returned unchanged. A local port also sets the global that disables Content-Length.
 */
#include "cli/commands/ServiceEndpoint.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::commands {
namespace service_endpoint_test {

TEST(ServiceEndpoint, localWinsOverTestWhichWinsOverUrl) {
  const std::string kTesting(settings::kTestingUrl);
  struct Row {
    std::string localUrl;
    bool testUrl;
    std::string url;
    std::string expected;
    bool contentLengthDisabled;
  };
  const Row rows[] = {
      {"8080", true, "https://x.example/cli", "http://localhost:8080/api/connect/cli", true},
      {"8080", false, "https://x.example/cli", "http://localhost:8080/api/connect/cli", true},
      {"abc", false, "", "http://localhost:abc/api/connect/cli", true}, // the port is not checked
      {" 81 ", false, "", "http://localhost: 81 /api/connect/cli", true},
      {"   ", true, "https://x.example/cli", kTesting, false}, // a blank port counts as not given
      {"", true, "https://x.example/cli", kTesting, false},
      {"", false, "https://x.example/cli", "https://x.example/cli", false},
      {"", false, " odd url ", " odd url ", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("local '" + row.localUrl + "' test " + std::to_string(row.testUrl) + " url '" + row.url + "'");
    // chooseEndpoint writes the global, so each row starts from the reset state.
    resetGlobalOptions();
    EXPECT_EQ(chooseEndpoint(row.localUrl, row.testUrl, row.url), row.expected);
    EXPECT_EQ(GLOBAL_OPTION_DISABLE_CONTENT_LENGTH, row.contentLengthDisabled);
  }
  resetGlobalOptions();
}

// Without a local port, chooseEndpoint never clears the global, so an earlier true value is kept.
TEST(ServiceEndpoint, withoutLocalTheContentLengthChoiceIsKept) {
  resetGlobalOptions();
  GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = true;
  chooseEndpoint("", false, "u");
  EXPECT_TRUE(GLOBAL_OPTION_DISABLE_CONTENT_LENGTH);
  resetGlobalOptions();
}

} // namespace service_endpoint_test
} // namespace cli::commands
