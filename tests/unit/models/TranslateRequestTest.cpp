/*
 * Checks TranslateRequest and TranslateItem encoding and decoding. A request with one item is
 * written with and without defaults, which shows that engine is compared exactly against its
 * default, case and trailing blanks included. Items decode from loose JSON with arbitrary source
 * values, and when written back they keep their members in declaration order. Decoding refuses
 * missing keys, nulls in lists or maps, out-of-range limits and a top level that is not a list.
 */
#include "cli/models/TranslateRequest.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace translate_request_test {

using tools::json::JsonElement;

// Builds a request with one item whose source is a JSON string containing quotes, so escaping is
// exercised.
TranslateRequest singleText(std::string engine = "parlentoAi") {
  TranslateRequest request;
  request.from = "en";
  request.to = "cs";
  request.engine = std::move(engine);
  TranslateItem item;
  item.key = "text";
  item.source = JsonElement::makeString("Hi \"you\"");
  request.items.push_back(std::move(item));
  return request;
}

TEST(TranslateRequest, encodesEveryKeyWithDefaultsAndOnlyChangedOnesWithout) {
  struct Row {
    const char *name;
    TranslateRequest request;
    const tools::JsonSettings &settings;
    const char *expected;
  };
  // With defaults, each item field appears as null and level appears as "full". Without defaults,
  // engine "parlentoAi" and level are left out because they equal their defaults.
  const Row rows[] = {
      {"with defaults", singleText(), tools::jsonWithDefaults(),
       R"({"from":"en","to":"cs","items":[{"key":"text","source":"Hi \"you\"","comment":null,"lengthLimit":null,"file":null,"conversation":null,"similar":null,"sharetm":null}],"engine":"parlentoAi","level":"full","fallback":null})"},
      {"without defaults", singleText(), tools::defaultJson(),
       R"({"from":"en","to":"cs","items":[{"key":"text","source":"Hi \"you\""}]})"},
      {"engine differing by case", singleText("ParlentoAi"), tools::defaultJson(),
       R"({"from":"en","to":"cs","items":[{"key":"text","source":"Hi \"you\""}],"engine":"ParlentoAi"})"},
      {"engine differing by a blank", singleText("parlentoAi "), tools::defaultJson(),
       R"({"from":"en","to":"cs","items":[{"key":"text","source":"Hi \"you\""}],"engine":"parlentoAi "})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tools::records::toJson(row.request, row.settings), row.expected);
  }
}

TEST(TranslateItem, decodesInputItemsAndSendsThemOnUnchanged) {
  // source holds an object that is passed through as given, with its key order kept. extra is
  // undeclared and skipped, and lengthLimit is the largest 32-bit signed int.
  const std::string input =
      R"([{"key":"a","source":{"z":1,"a":[true,null]},"extra":1,"similar":{"y":"1","b":"2"},"conversation":[{"user":"u","comment":"c"}],"sharetm":[{"value":"v"}],"lengthLimit":2147483647},)"
      R"({"key":"b","source":null,"lengthLimit":null}])";
  const auto items = tools::records::fromJson<std::vector<TranslateItem>>(input, tools::preparedJson());
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].lengthLimit, 2147483647);
  // A null source is kept as a JSON null value, while a null lengthLimit becomes nullopt.
  EXPECT_TRUE(items[1].source.isNull());
  EXPECT_EQ(items[1].lengthLimit, std::nullopt);
  // Written back, the members follow declaration order, so lengthLimit comes before conversation
  // whatever the input order. The null source is still written.
  EXPECT_EQ(
      tools::records::toJson(items, tools::defaultJson()),
      R"([{"key":"a","source":{"z":1,"a":[true,null]},"lengthLimit":2147483647,"conversation":[{"user":"u","comment":"c"}],"similar":{"y":"1","b":"2"},"sharetm":[{"value":"v"}]},{"key":"b","source":null}])");
}

TEST(TranslateItem, refusesInvalidItems) {
  // In order, these cover: no key, no source, a lengthLimit one past the 32-bit maximum, a null
  // map value, a null list element, and an object where a list is expected.
  const char *rows[] = {
      R"([{"source":"x"}])",
      R"([{"key":"a"}])",
      R"([{"key":"a","source":"x","lengthLimit":2147483648}])",
      R"([{"key":"a","source":"x","similar":{"k":null}}])",
      R"([{"key":"a","source":"x","sharetm":[null]}])",
      R"({"key":"a","source":"x"})",
  };
  for (const char *row : rows) {
    SCOPED_TRACE(row);
    EXPECT_THROW(tools::records::fromJson<std::vector<TranslateItem>>(row, tools::preparedJson()),
                 tools::json::JsonException);
  }
}

TEST(TranslateItem, undeclaredKeysFailUnderTheDefaultSettings) {
  // The same undeclared key would be skipped under the prepared setting.
  EXPECT_THROW(tools::records::fromJson<TranslateItem>(R"({"key":"a","source":1,"x":2})", tools::defaultJson()),
               tools::json::JsonException);
}

} // namespace translate_request_test
} // namespace cli::models
