/*
 * Checks ProjectFile rows decoded from a JSON list. Every member is required and must not be null,
 * and undeclared members, even nested objects, are skipped under the prepared setting. The text
 * and JSON forms follow declaration order, and pathId is bounded to the signed 16-bit range.
 */
#include "cli/models/ProjectFile.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::models {
namespace project_file_test {

namespace records = tools::records;

// One full row in declaration order. Encoding the first decoded row must reproduce this exact
// text, so member order matters here.
const std::string kRow = R"({"shaId":"a1","pathId":3,"typeId":-2,"path":"res/values","library":"app",)"
                         R"("name":"strings.xml","zipCdnUri":"z/a1.zip"})";

TEST(ProjectFile, decodesAListOfRowsAndSkipsUndeclaredMembers) {
  // The second row carries extra as a nested object, which is skipped whole.
  auto rows = records::fromJson<std::vector<ProjectFile>>(
      "[" + kRow +
          R"(,{"shaId":"b","pathId":0,"typeId":0,"path":"","library":"","name":"n","zipCdnUri":"",)"
          R"("extra":{"x":1}}])",
      tools::preparedJson());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(records::toString(rows[0]),
            "ProjectFile(shaId=a1, pathId=3, typeId=-2, path=res/values, library=app, name=strings.xml, "
            "zipCdnUri=z/a1.zip)");
  EXPECT_EQ(rows[1].name, "n");
  EXPECT_EQ(records::toJson(rows[0], tools::defaultJson()), kRow);
}

TEST(ProjectFile, everyMemberIsRequiredAndNamedInTableOrder) {
  try {
    records::fromJson<ProjectFile>(R"({"pathId":1,"name":"x"})", tools::preparedJson());
    ADD_FAILURE() << "decoded";
  } catch (const tools::json::JsonException &error) {
    const std::string message = error.what();
    // rfind at position 0 checks that the message starts with this text. Only shaId, typeId, path,
    // library and zipCdnUri are absent, and they are listed in declaration order.
    EXPECT_EQ(message.rfind("Fields [shaId, typeId, path, library, zipCdnUri] are required for type with serial "
                            "name 'cli.models.ProjectFile', but they were missing",
                            0),
              0u)
        << message;
  }
}

TEST(ProjectFile, refusesNullsAndIdsOutsideSixteenBits) {
  struct Row {
    const char *pathId;
    const char *name;
    bool decodes;
  };
  // 32767 and -32768 are the ends of the signed 16-bit range, so they decode, while 40000 and
  // -32769 fall outside it. null is refused both for pathId and for name.
  const Row rows[] = {
      {"32767", R"("n")", true},   {"-32768", R"("n")", true}, {"40000", R"("n")", false},
      {"-32769", R"("n")", false}, {"1", "null", false},       {"null", R"("n")", false},
  };
  for (const Row &row : rows) {
    std::string text = std::string(R"({"shaId":"s","pathId":)") + row.pathId +
                       R"(,"typeId":1,"path":"p","library":"l","name":)" + row.name + R"(,"zipCdnUri":""})";
    SCOPED_TRACE(text);
    if (row.decodes) {
      EXPECT_NO_THROW(records::fromJson<ProjectFile>(text, tools::preparedJson()));
    } else {
      EXPECT_THROW(records::fromJson<ProjectFile>(text, tools::preparedJson()), tools::json::JsonException);
    }
  }
}

} // namespace project_file_test
} // namespace cli::models
