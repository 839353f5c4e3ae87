/*
 * Tests the JSON codec for BatchResult, a result flag with an optional id and an optional message.
 * Decoding uses preparedJson() and encoding uses defaultJson(). The tests cover absent and null
 * optionals, ignored unknown keys, replies that must be refused, the text form and the hash.
 */
#include "cli/models/BatchResult.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace batch_result_test {

namespace records = tools::records;

TEST(BatchResult, decodesStartRepliesWithAbsentOptionalFields) {
  struct Row {
    const char *json;
    BatchResult expected;
  };
  // Unknown keys are ignored, a null id is read as absent, surrounding whitespace and any key
  // order are accepted, and an empty message stays distinct from an absent one.
  const Row rows[] = {
      {R"({"result":true})", {true, std::nullopt, std::nullopt}},
      {R"({"result":true,"id":"op-1","extra":[1]})", {true, "op-1", std::nullopt}},
      {R"( {"result":false,"id":null,"message":"Busy"} )", {false, std::nullopt, "Busy"}},
      {R"({"message":"","result":false})", {false, std::nullopt, ""}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(records::fromJson<BatchResult>(row.json, tools::preparedJson()), row.expected);
  }
}

TEST(BatchResult, refusesAReplyWithoutAUsableResult) {
  // result must be present and boolean; null, an array, a non-object and truncated JSON all throw
  // JsonException.
  for (const char *json : {"{}", R"({"result":null})", R"({"result":[true]})", R"({"id":"op-1"})", "[]", "{"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(records::fromJson<BatchResult>(json, tools::preparedJson()), tools::json::JsonException);
  }
  try {
    records::fromJson<BatchResult>(R"({"id":"x"})", tools::preparedJson());
    ADD_FAILURE() << "decoded";
  } catch (const tools::json::JsonException &error) {
    // The error names both the missing key and the record type in dotted form.
    const std::string message = error.what();
    EXPECT_NE(message.find("result"), std::string::npos) << message;
    EXPECT_NE(message.find("cli.models.BatchResult"), std::string::npos) << message;
  }
}

TEST(BatchResult, encodesRoundTripAndTextForm) {
  const BatchResult full{false, "op-2", "No"};
  EXPECT_EQ(records::toJson(full, tools::defaultJson()), R"({"result":false,"id":"op-2","message":"No"})");
  EXPECT_EQ(records::fromJson<BatchResult>(records::toJson(full, tools::defaultJson()), tools::defaultJson()), full);
  // Absent optionals are left out when encoding rather than written as null.
  EXPECT_EQ(records::toJson(BatchResult{true, std::nullopt, std::nullopt}, tools::defaultJson()), R"({"result":true})");
  EXPECT_EQ(records::toString(BatchResult{true, "a", std::nullopt}), "BatchResult(result=true, id=a, message=null)");
  // true hashes as 1231 and an absent text as 0, combined with the multiplier 31.
  EXPECT_EQ(records::Codec<BatchResult>::hash(BatchResult{true, std::nullopt, std::nullopt}), 1231 * 31 * 31);
}

} // namespace batch_result_test
} // namespace cli::models
