/*
 * Checks that PublishTag.published is nullable but must be present. A null value decodes to
 * nullopt, while a missing key is a missing-field error. A null published is written as null under
 * every JSON setting.
 */
#include "cli/models/PublishTag.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::models {
namespace publish_tag_test {

namespace records = tools::records;

TEST(PublishTag, publishedIsNullableButRequired) {
  // The x member in the second row is skipped under the prepared setting.
  auto rows = records::fromJson<std::vector<PublishTag>>(
      R"([{"id":"1","name":"v1","published":"2024-01-02"},{"id":"2","name":"v2","published":null,"x":1}])",
      tools::preparedJson());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (PublishTag{"1", "v1", "2024-01-02"}));
  EXPECT_EQ(rows[1], (PublishTag{"2", "v2", std::nullopt}));
  EXPECT_EQ(records::toString(rows[1]), "PublishTag(id=2, name=v2, published=null)");

  try {
    records::fromJson<PublishTag>(R"({"id":"1","name":"v1"})", tools::preparedJson());
    ADD_FAILURE() << "decoded";
  } catch (const tools::json::JsonException &error) {
    std::string message = error.what();
    EXPECT_EQ(message.rfind("Field 'published' is required for type with serial name 'cli.models.PublishTag', "
                            "but it was missing",
                            0),
              0u)
        << message;
  }
  // name is not nullable, so null is refused there even though published accepts it.
  EXPECT_THROW(records::fromJson<PublishTag>(R"({"id":"1","name":null,"published":null})", tools::preparedJson()),
               tools::json::JsonException);
}

TEST(PublishTag, writesANullPublishedUnderEverySetting) {
  const PublishTag tag{"1", "v1", std::nullopt};
  const tools::JsonSettings *settings[] = {&tools::defaultJson(), &tools::preparedJson(), &tools::jsonWithDefaults()};
  for (const tools::JsonSettings *setting : settings) {
    EXPECT_EQ(records::toJson(tag, *setting), R"({"id":"1","name":"v1","published":null})");
  }
  // The pretty text must decode back to the same tag under the strict default setting.
  EXPECT_EQ(records::fromJson<PublishTag>(records::toJson(tag, tools::prettyJson()), tools::defaultJson()), tag);
}

} // namespace publish_tag_test
} // namespace cli::models
