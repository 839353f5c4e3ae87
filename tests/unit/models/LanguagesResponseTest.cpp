/*
 * Tests decoding of LanguagesResponse rows, each with ten required keys. kRow round-trips exactly,
 * and its text form lists the fields in key order. Removing any one key from a second row makes
 * the whole list fail, and an id too large for its field is refused.
 */
#include "cli/models/LanguagesResponse.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace cli::models {
namespace languages_response_test {

namespace records = tools::records;

const std::string kRow =
    R"({"id":-3,"isSource":true,"code":"pt-BR","name":"Portuguese","total":10,"review":1,"current":8,)"
    R"("sourceChanged":2,"needImprovement":3,"published":false})";

TEST(LanguagesResponse, decodesAllTenKeys) {
  // A negative id such as -3 is accepted.
  auto rows = records::fromJson<std::vector<LanguagesResponse>>("[" + kRow + "]", tools::preparedJson());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(records::toString(rows[0]), "LanguagesResponse(id=-3, isSource=true, code=pt-BR, name=Portuguese, "
                                        "total=10, review=1, current=8, sourceChanged=2, needImprovement=3, "
                                        "published=false)");
  EXPECT_EQ(records::toJson(rows[0], tools::defaultJson()), kRow);
}

TEST(LanguagesResponse, aRowWithoutAnyKeyFailsTheWholeList) {
  for (const char *key : {"id", "isSource", "code", "name", "total", "review", "current", "sourceChanged",
                          "needImprovement", "published"}) {
    SCOPED_TRACE(key);
    // The trimmed row is rebuilt by copying every member except one into a new JsonObject and
    // writing it with defaultJson().
    auto element = tools::parse(kRow, tools::preparedJson());
    tools::json::JsonObject trimmed;
    for (const auto &[name, value] : element.members()) {
      if (name != key) {
        trimmed.set(name, value);
      }
    }
    std::string row = tools::write(tools::json::JsonElement::makeObject(trimmed), tools::defaultJson());
    // The first row is valid, so the throw comes only from the trimmed row: one bad element fails
    // the whole list instead of being skipped.
    EXPECT_THROW(records::fromJson<std::vector<LanguagesResponse>>("[" + kRow + "," + row + "]", tools::preparedJson()),
                 tools::json::JsonException);
  }
  // 40000 does not fit the id field, while -3 above does.
  EXPECT_THROW(records::fromJson<LanguagesResponse>(R"({"id":40000,"isSource":true,"code":"x","name":"x","total":1,)"
                                                    R"("review":1,"current":1,"sourceChanged":1,"needImprovement":1,)"
                                                    R"("published":true})",
                                                    tools::preparedJson()),
               tools::json::JsonException);
}

} // namespace languages_response_test
} // namespace cli::models
