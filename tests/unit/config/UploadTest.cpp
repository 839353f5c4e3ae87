/*
 * Checks the upload section record Upload. Decoding an empty object yields Upload{}, and encoding
 * with defaultJson() leaves out every field still at its default. Each shorthand input in the
 * table is encoded in one canonical shape, and that shape decodes back to the same record. A lone
 * files string expands to one default UploadInput rule, while the section-level features key
 * accepts only an array.
 */
#include "cli/config/Upload.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace upload_test {

namespace records = cli::tools::records;
using cli::config::Upload;
using cli::config::UploadInput;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

// preparedJson() accepts the shorthand shapes in the rows below; canonical output is read back
// with defaultJson().
Upload decode(const char *text) { return records::fromJson<Upload>(text, preparedJson()); }

TEST(Upload, defaultsAndTextForm) {
  const Upload upload = decode("{}");
  EXPECT_EQ(upload, Upload{});
  EXPECT_EQ(records::toString(upload),
            "Upload(force=false, deprecate=, deprecateMissing=false, importAsNew=false, allowDuplicateKeys=true, "
            "skipFailedAutodetection=true, filterSource=true, forceCurrent=false, forceSource=false, "
            "noSourceChanged=[], appVersion=0, type=, features=[], folder=., files=[], keySeparator=., "
            "includeKeys=[], excludeKeys=[])");
  // Every field equals its default, so the encoded object is empty.
  EXPECT_EQ(records::toJson(upload, defaultJson()), "{}");
}

TEST(Upload, normalisedKeysAreEncodedInTheirCanonicalShape) {
  struct Row {
    const char *input;
    const char *encoded;
  };
  // Rows encode canonical shapes: "no" becomes false, and allowDuplicateKeys true is dropped
  // because it is the default. noSourceChanged true becomes ["all"], while "no" becomes an empty
  // list and is omitted. appVersion 12 is written as "12", keySeparator "" is kept because the
  // default is ".", a files string becomes a pattern object, and the unknown key is ignored.
  const Row rows[] = {
      {R"({"filterSource": false})", R"({"filterSource":false})"},
      {R"({"filterSource": "no"})", R"({"filterSource":false})"},
      {R"({"importAsNew": "Y", "allowDuplicateKeys": true})", R"({"importAsNew":true})"},
      {R"({"noSourceChanged": true})", R"({"noSourceChanged":["all"]})"},
      {R"({"noSourceChanged": "en, de"})", R"({"noSourceChanged":["en","de"]})"},
      {R"({"noSourceChanged": "no"})", "{}"},
      {R"({"appVersion": 12, "folder": "src", "keySeparator": ""})",
       R"({"appVersion":"12","folder":"src","keySeparator":""})"},
      {R"({"files": "res/*.xml"})", R"({"files":[{"pattern":"res/*.xml"}]})"},
      {R"({"files": ["a", {"pattern": "b", "lang": "de"}]})",
       R"({"files":[{"pattern":"a"},{"lang":"de","pattern":"b"}]})"},
      {R"({"force": "yes", "deprecate": "file", "unknown": [1]})", R"({"force":true,"deprecate":"file"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    const Upload upload = decode(row.input);
    EXPECT_EQ(records::toJson(upload, defaultJson()), row.encoded);
    // Decoding the canonical text must rebuild the record exactly, with no shorthand handling
    // needed.
    EXPECT_EQ(records::fromJson<Upload>(row.encoded, defaultJson()), upload) << "round trip";
  }
}

TEST(Upload, singlePatternGivesOneDefaultRule) {
  const Upload upload = decode(R"({"files": "values/strings.xml"})");
  // ASSERT stops the test here so front() is never called on an empty vector.
  ASSERT_EQ(upload.files.size(), 1U);
  UploadInput expected;
  expected.pattern = "values/strings.xml";
  EXPECT_EQ(upload.files.front(), expected);
  EXPECT_EQ(upload.files.front().lang, "inherited");
  EXPECT_EQ(upload.files.front().file, "${autodetectFileWithFallback}");
  EXPECT_EQ(records::toJson(upload.files.front(), defaultJson()), R"({"pattern":"values/strings.xml"})");
}

TEST(Upload, sectionFeaturesTakeOnlyAnArray) {
  EXPECT_EQ(decode(R"({"features": ["a", "b"]})").features, (std::vector<std::string>{"a", "b"}));
  // Unlike a rule's features, the section's features rejects a comma string with a JsonException.
  EXPECT_THROW(decode(R"({"features": "a, b"})"), cli::tools::json::JsonException);
}

} // namespace upload_test
