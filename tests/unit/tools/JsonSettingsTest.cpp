/*
 * Checks the four preset JSON settings: their flag values, how parse and write follow them
 * (unquoted text accepted only by the lenient presets, a trailing comma refused by every preset,
 * pretty output indented by four spaces), and how JSON trims padding around a document before
 * reading it leniently.
 */
#include "cli/tools/JsonSettings.hpp"

#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::tools {
namespace json_settings_test {

using json::JsonElement;
using json::JsonException;

// Each preset's four flags are compared row by row, explicitNulls must be true in every preset,
// and defaultJson must equal a default-constructed JsonSettings.
TEST(JsonSettings, theFourSettings) {
  struct Row {
    const char *name;
    const JsonSettings &settings;
    bool lenient;
    bool ignoreUnknownKeys;
    bool encodeDefaults;
    bool pretty;
  };
  const Row rows[] = {
      {"defaultJson", defaultJson(), false, false, false, false},
      {"preparedJson", preparedJson(), true, true, false, false},
      {"jsonWithDefaults", jsonWithDefaults(), true, true, true, false},
      {"prettyJson", prettyJson(), false, false, false, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.settings.lenient, row.lenient);
    EXPECT_EQ(row.settings.ignoreUnknownKeys, row.ignoreUnknownKeys);
    EXPECT_EQ(row.settings.encodeDefaults, row.encodeDefaults);
    EXPECT_EQ(row.settings.pretty, row.pretty);
    EXPECT_TRUE(row.settings.explicitNulls);
  }
  EXPECT_EQ(defaultJson(), JsonSettings{});
}

TEST(JsonSettings, parseAndWriteFollowTheSettings) {
  const std::string unquoted = "{key: value, n: 12}";
  // Only the two lenient presets accept unquoted keys and values, and writing turns them back into
  // quoted, compact text with the number left as a number.
  for (const JsonSettings *settings : {&preparedJson(), &jsonWithDefaults()}) {
    JsonElement element = parse(unquoted, *settings);
    EXPECT_EQ(write(element, *settings), R"({"key":"value","n":12})");
  }
  for (const JsonSettings *settings : {&defaultJson(), &prettyJson()}) {
    EXPECT_THROW(parse(unquoted, *settings), JsonException);
  }
  for (const JsonSettings *settings : {&defaultJson(), &preparedJson(), &jsonWithDefaults(), &prettyJson()}) {
    // A trailing comma is refused even by the lenient presets, so leniency here covers quoting,
    // not stray separators.
    EXPECT_THROW(parse(R"({"a":1,})", *settings), JsonException);
  }

  JsonElement object = parse(R"({"a":1,"b":[]})", defaultJson());
  // prettyJson indents members by four spaces and puts a space after each colon, while defaultJson
  // writes no whitespace at all; an empty array stays "[]" in both.
  EXPECT_EQ(write(object, prettyJson()), "{\n    \"a\": 1,\n    \"b\": []\n}");
  EXPECT_EQ(write(object, defaultJson()), R"({"a":1,"b":[]})");
}

TEST(JsonSettings, jsonTrimsAndReadsLeniently) {
  struct Row {
    std::string input;
    std::optional<std::string> compact; // nothing when refused
  };
  // JSON trims spacing and control bytes on both sides, multi-byte UTF-8 spacing included, and
  // then reads leniently; input with nothing left after trimming, a trailing comma, or an
  // incomplete UTF-8 sequence after the value is refused with a JsonException.
  const Row rows[] = {
      {"   {\"a\": \"b\"}\n", R"({"a":"b"})"},
      {"\t\r\n{key: value}\n\n", R"({"key":"value"})"},
      {"\xC2\xA0\xE2\x80\x83{}\xE3\x80\x80\xE2\x80\xA9", "{}"},
      {"\x1C{\"a\":[1,2]}\x0B\x0C", R"({"a":[1,2]})"},
      {"{\"a\": 1,}", std::nullopt},
      {"{a: b,}", std::nullopt},
      {"", std::nullopt},
      {"  \n\t ", std::nullopt},
      {"\xC2\xA0", std::nullopt},
      {"{} \xC2", std::nullopt},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    if (row.compact) {
      EXPECT_EQ(write(JSON(row.input), defaultJson()), *row.compact);
    } else {
      EXPECT_THROW(JSON(row.input), JsonException);
    }
  }
}

} // namespace json_settings_test
} // namespace cli::tools
