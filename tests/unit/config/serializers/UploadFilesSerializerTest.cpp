/*
 * Runs parsed JSON through UploadFilesSerializer::transformDeserialize and compares the written
 * output. A string becomes [{"pattern": s}], and a lone object is wrapped in an array. Inside an
 * array, strings become pattern objects and objects are kept. A non-string scalar such as true is
 * also wrapped as a pattern and keeps its type, and an empty array stays empty.
 */
#include "cli/config/serializers/UploadFilesSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace upload_files_serializer_test {

using cli::config::serializers::UploadFilesSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(UploadFilesSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(UploadFilesSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"("res/*.xml")", R"([{"pattern":"res/*.xml"}])"},
      {R"(["a", {"lang":"de"}])", R"([{"pattern":"a"},{"lang":"de"}])"},
      {R"({"pattern":"x"})", R"([{"pattern":"x"}])"},
      {"true", R"([{"pattern":true}])"},
      {"[]", "[]"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace upload_files_serializer_test
