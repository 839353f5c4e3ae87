/*
 * Checks projectHeaders, which builds the request headers for a tag and a branch.
 */
#include "cli/commands/impl/listing/ProjectRequest.hpp"

#include <gtest/gtest.h>

namespace cli::commands::impl::listing {
namespace project_request_test {

using platform::http::Headers;

TEST(ProjectRequest, headersNameTheTagThenTheBranchWhenNotBlank) {
  struct Row {
    const char *tag;
    const char *branch;
    Headers headers;
  };
  // An empty or whitespace-only value adds no header. Other values pass unchanged, spaces and
  // slashes included, with the tag header ahead of the branch header.
  const Row rows[] = {
      {"", "", {}},
      {" ", "\t", {}},
      {"v1", "", {{"X-Parlento-Tag", "v1"}}},
      {"", "dev", {{"X-Parlento-Branch", "dev"}}},
      {"release 2", "feature/x", {{"X-Parlento-Tag", "release 2"}, {"X-Parlento-Branch", "feature/x"}}}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.tag) + "|" + row.branch);
    EXPECT_EQ(projectHeaders(row.tag, row.branch), row.headers);
  }
}

} // namespace project_request_test
} // namespace cli::commands::impl::listing
