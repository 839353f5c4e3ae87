/*
 * Checks UploadFileRemap. type is required, while the four separators are optional and default to
 * nullopt. type is written even when it is empty.
 */
#include "cli/models/UploadFileRemap.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace upload_file_remap_test {

namespace records = cli::tools::records;
using cli::models::UploadFileRemap;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

TEST(UploadFileRemap, decodesTypeAndNullableSeparators) {
  // nest given as null decodes to nullopt, just like the absent array and plural.
  const auto remap = records::fromJson<UploadFileRemap>(R"({"type":"json","flatten":".","nest":null})", preparedJson());
  EXPECT_EQ(remap, (UploadFileRemap{"json", ".", std::nullopt, std::nullopt, std::nullopt}));
  // The text form uses the short name Remap and prints nullopt as null.
  EXPECT_EQ(records::toString(remap), "Remap(type=json, flatten=., nest=null, array=null, plural=null)");
  EXPECT_EQ(records::toJson(remap, defaultJson()), R"({"type":"json","flatten":"."})");
}

TEST(UploadFileRemap, missingTypeFailsWithSerialName) {
  try {
    records::fromJson<UploadFileRemap>(R"({"flatten":"."})", preparedJson());
    FAIL() << "expected a missing-field error";
  } catch (const cli::tools::json::JsonException &error) {
    // The serial name nests Remap under UploadFile, and the message ends with a full stop, so the
    // comparison is exact.
    EXPECT_STREQ(error.what(), "Field 'type' is required for type with serial name "
                               "'cli.models.UploadFile.Remap', but it was missing.");
  }
}

TEST(UploadFileRemap, emptyTypeIsStillEncoded) {
  // type is required, so even an empty string is written, while the nullopt separators are left
  // out.
  EXPECT_EQ(records::toJson(UploadFileRemap{}, defaultJson()), R"({"type":""})");
}

} // namespace upload_file_remap_test
