/*
 * Checks SchemaResponse decoding of enums, a map from a name to a list of texts. Entries keep the
 * position where their name first appears, and a repeated name takes its later list. Malformed
 * replies are refused.
 */
#include "cli/models/SchemaResponse.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace schema_response_test {

TEST(SchemaResponse, keepsTheReplyOrderAndTheLaterList) {
  // z appears twice, so it keeps the first position but ends up with the later list [c]. The
  // number 3 is read as the text "3".
  const auto response = tools::records::fromJson<SchemaResponse>(
      R"({"enums":{"z":["b","a"],"a":[3],"z":["c"]},"version":2})", tools::preparedJson());
  ASSERT_EQ(response.enums.size(), 2U);
  EXPECT_EQ(response.enums.entries()[0].first, "z");
  EXPECT_EQ(response.enums.entries()[0].second, std::vector<std::string>{"c"});
  EXPECT_EQ(response.enums.entries()[1].second, std::vector<std::string>{"3"});
  EXPECT_TRUE(tools::records::fromJson<SchemaResponse>(R"({"enums":{}})", tools::preparedJson()).enums.empty());
}

TEST(SchemaResponse, refusesMalformedReplies) {
  // In order, these cover: enums missing, a text instead of a list, a null list, a null element, a
  // null map, and input that is not JSON at all.
  const char *rows[] = {
      R"({})",   R"({"enums":{"a":"b"}})", R"({"enums":{"a":null}})", R"({"enums":{"a":[null]}})", R"({"enums":null})",
      "not json"};
  for (const char *row : rows) {
    SCOPED_TRACE(row);
    EXPECT_THROW(tools::records::fromJson<SchemaResponse>(row, tools::preparedJson()), tools::json::JsonException);
  }
}

} // namespace schema_response_test
} // namespace cli::models
