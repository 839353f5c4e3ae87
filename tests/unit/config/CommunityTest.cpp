/*
 * Checks that decoding a Community record from an empty object turns sharing on, and that encoding
 * writes only the fields that differ from the decoded defaults.
 */
#include "cli/config/Community.hpp"

#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>

namespace community_test {

namespace records = cli::tools::records;
using cli::config::Community;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

TEST(Community, presenceTurnsSharingOnAndEncodingWritesOnlyWhatDiffers) {
  const Community empty = records::fromJson<Community>("{}", preparedJson());
  EXPECT_TRUE(empty.enabled);
  EXPECT_EQ(records::toString(empty),
            "Community(enabled=true, author=, email=, company=, website=, tags=[], description=)");
  EXPECT_EQ(records::toJson(empty, defaultJson()), "{}");

  const Community shared =
      records::fromJson<Community>(R"({"author": "me", "tags": ["a"], "description": "d"})", preparedJson());
  EXPECT_EQ(records::toJson(shared, defaultJson()), R"({"author":"me","tags":["a"],"description":"d"})");
  // The encoder's baseline for enabled is true, the decoded default, so a record cleared to false
  // writes enabled explicitly while the decoded empty record writes {}.
  Community disabled;
  disabled.enabled = false;
  EXPECT_EQ(records::toJson(disabled, defaultJson()), R"({"enabled":false})");
}

} // namespace community_test
