/*
 * Runs parsed JSON through DownloadFilesSerializer::transformDeserialize and compares the written
 * output. A scalar becomes {"output": value} and keeps its JSON type, so 12 stays a number and
 * null stays null. A lone object is wrapped in an array. Inside an array, scalars are wrapped the
 * same way, while objects and nested arrays are kept as they are.
 */
#include "cli/config/serializers/DownloadFilesSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace download_files_serializer_test {

using cli::config::serializers::DownloadFilesSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(DownloadFilesSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(DownloadFilesSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"("out/file.json")", R"([{"output":"out/file.json"}])"},
      {R"(["a", {"group":"g"}])", R"([{"output":"a"},{"group":"g"}])"},
      {R"({"output":"x","stop":false})", R"([{"output":"x","stop":false}])"},
      {"12", R"([{"output":12}])"},
      {"null", R"([{"output":null}])"},
      {R"([["nested"], 5])", R"([["nested"],{"output":5}])"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace download_files_serializer_test
