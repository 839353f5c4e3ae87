/*
 * Checks the key file record: both keys are required and one decoding error names every missing
 * key, extra keys are ignored, and encoding writes both keys even when empty.
 */
#include "cli/config/KeyFile.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace key_file_test {

namespace records = cli::tools::records;
using cli::config::KeyFile;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

TEST(KeyFile, missingKeysAreNamedTogether) {
  struct Row {
    const char *input;
    const char *error;
  };
  // One missing key gives the singular message; both missing are listed in declaration order
  // inside brackets.
  const Row rows[] = {
      {R"({"writeKey": "w"})",
       "Field 'readKey' is required for type with serial name 'com.parlento.cli.config.KeyFile', but it was missing."},
      {R"({"other": 1})", "Fields [writeKey, readKey] are required for type with serial name "
                          "'com.parlento.cli.config.KeyFile', but they were missing."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    try {
      records::fromJson<KeyFile>(row.input, preparedJson());
      ADD_FAILURE() << "expected a missing-field error";
    } catch (const cli::tools::json::JsonException &error) {
      EXPECT_STREQ(error.what(), row.error);
    }
  }
}

TEST(KeyFile, decodesIgnoringExtraKeysAndAlwaysEncodesBoth) {
  // Key order in the input does not matter, and the unknown x is skipped.
  EXPECT_EQ(records::fromJson<KeyFile>(R"({"readKey": "r", "writeKey": "w", "x": 1})", preparedJson()),
            (KeyFile{"w", "r"}));
  EXPECT_EQ(records::toJson(KeyFile{}, defaultJson()), R"({"writeKey":"","readKey":""})");
  EXPECT_EQ(records::toString(KeyFile{"w", "r"}), "KeyFile(writeKey=w, readKey=r)");
}

} // namespace key_file_test
