/*
 * Checks TranslateResponse decoding. result is required and must not be null, while items and
 * message are optional. Each item must carry a translation member, even when that member is null.
 */
#include "cli/models/TranslateResponse.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace translate_response_test {

TEST(TranslateResponse, decodesReplies) {
  const auto onlyResult = tools::records::fromJson<TranslateResponse>(R"({"result":true})", tools::preparedJson());
  EXPECT_TRUE(onlyResult.result);
  EXPECT_EQ(onlyResult.items, std::nullopt);
  EXPECT_EQ(onlyResult.message, std::nullopt);

  // result given as the text "true" still reads as true, other is skipped, and the repeated
  // message keeps its last value, "b".
  const auto quoted = tools::records::fromJson<TranslateResponse>(
      R"({"result":"true","other":1,"message":"a","message":"b","items":[{"key":"k","source":"s","translation":null}]})",
      tools::preparedJson());
  EXPECT_TRUE(quoted.result);
  EXPECT_EQ(quoted.message, "b");
  ASSERT_TRUE(quoted.items);
  EXPECT_TRUE(quoted.items->front().translation.isNull());
}

TEST(TranslateResponse, refusesIncompleteReplies) {
  const char *rows[] = {
      R"({"items":[]})",
      R"({"result":true,"items":[{"key":"k","source":"s"}]})",
      R"({"result":null})",
  };
  for (const char *row : rows) {
    SCOPED_TRACE(row);
    EXPECT_THROW(tools::records::fromJson<TranslateResponse>(row, tools::preparedJson()), tools::json::JsonException);
  }
}

} // namespace translate_response_test
} // namespace cli::models
