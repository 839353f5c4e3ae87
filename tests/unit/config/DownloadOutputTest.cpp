/*
 * Checks one download output rule: its defaults, how stop and changeExtension decode and encode,
 * and that a rule survives encoding and decoding.
 */
#include "cli/config/DownloadOutput.hpp"

#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>

namespace download_output_test {

namespace records = cli::tools::records;
using cli::config::DownloadOutput;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

DownloadOutput decode(const char *text) { return records::fromJson<DownloadOutput>(text, preparedJson()); }

TEST(DownloadOutput, defaultsAndTextForm) {
  // stop defaults to true here, unlike a conversion action, and a null changeExtension equals
  // leaving it out.
  EXPECT_EQ(records::toString(decode(R"({"output": "x", "changeExtension": null})")),
            "DownloadOutput(group=, conditions=[], stop=true, output=x, changeExtension=null)");
  EXPECT_EQ(records::toJson(decode(R"({"output": "x"})"), defaultJson()), R"({"output":"x"})");
}

TEST(DownloadOutput, stopAndChangeExtension) {
  // "no" decodes as false; only a stop that differs from the true default is written.
  EXPECT_FALSE(decode(R"({"stop": "no"})").stop);
  EXPECT_EQ(records::toJson(decode(R"({"stop": "no"})"), defaultJson()), R"({"stop":false})");
  EXPECT_EQ(records::toJson(decode(R"({"stop": true})"), defaultJson()), "{}");
  EXPECT_EQ(decode(R"({"changeExtension": "xml"})").changeExtension, "xml");
  EXPECT_NE(decode(R"({"stop": false})"), decode(R"({"stop": true})"));
}

TEST(DownloadOutput, equalsTheRuleDecodedFromItsOwnEncoding) {
  const DownloadOutput rule =
      decode(R"({"group": "g", "conditions": "a|b", "stop": "n", "output": "o", "changeExtension": ""})");
  EXPECT_EQ(records::fromJson<DownloadOutput>(records::toJson(rule, defaultJson()), defaultJson()), rule);
}

} // namespace download_output_test
