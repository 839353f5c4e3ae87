/*
 * Checks ProgressResult decoding. Counters left out of the reply take their defaults, and
 * undeclared members are skipped only under the prepared setting. resultId and status are required
 * and must not be null. One test reads every field and pins the text form; another checks that a
 * missing-field error names the serial name and lists the absent fields in order.
 */
#include "cli/models/ProgressResult.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace progress_result_test {

namespace records = tools::records;

TEST(ProgressResult, decodesWithDefaultsForMissingCounters) {
  // The undeclared member more is skipped by the prepared setting.
  auto result =
      records::fromJson<ProgressResult>(R"({"resultId":"r1","status":"running","more":1})", tools::preparedJson());
  ProgressResult expected;
  expected.resultId = "r1";
  expected.status = "running";
  EXPECT_EQ(result, expected);
  // Counters still at their defaults are left out when the result is written back.
  EXPECT_EQ(records::toJson(result, tools::defaultJson()), R"({"resultId":"r1","status":"running"})");
  // The default setting is strict and refuses the same undeclared member.
  EXPECT_THROW(
      records::fromJson<ProgressResult>(R"({"resultId":"r1","status":"running","more":1})", tools::defaultJson()),
      tools::json::JsonException);
}

TEST(ProgressResult, readsEveryField) {
  auto result = records::fromJson<ProgressResult>(
      R"({"resultId":"r","status":"finished","scheduled":1,"selected":2,"total":3,"processable":4,"processed":5,)"
      R"("errors":6,"skipped":7,"lastError":"boom","flags":["a","b"],"customId":null})",
      tools::preparedJson());
  EXPECT_EQ(records::toString(result), "ProgressResult(resultId=r, status=finished, scheduled=1, selected=2, "
                                       "total=3, processable=4, processed=5, errors=6, skipped=7, lastError=boom, "
                                       "flags=[a, b], customId=null)");
}

TEST(ProgressResult, refusesMissingOrNullRequiredValues) {
  try {
    records::fromJson<ProgressResult>(R"({"processed":1})", tools::preparedJson());
    ADD_FAILURE() << "decoded";
  } catch (const tools::json::JsonException &error) {
    std::string message = error.what();
    EXPECT_NE(message.find("cli.models.ProgressResult"), std::string::npos) << message;
    // resultId must be named before status, so the message follows declaration order.
    EXPECT_LT(message.find("resultId"), message.find("status")) << message;
  }
  for (const char *text : {R"({"resultId":"r","status":null})", R"({"resultId":"r","status":"s","errors":null})",
                           R"({"resultId":"r","status":"s","errors":2147483648})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records::fromJson<ProgressResult>(text, tools::preparedJson()), tools::json::JsonException);
  }
}

} // namespace progress_result_test
} // namespace cli::models
