/*
 * Covers the JSON records for the three branch requests. Encoding with defaultJson() writes every
 * key in field order, and the output reads back to an equal value. Decoding refuses a missing or
 * null key, and with defaultJson() it also refuses an unknown key.
 */
#include "cli/models/CreateBranch.hpp"
#include "cli/models/DeleteBranch.hpp"
#include "cli/models/RenameBranch.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace branch_requests_test {

namespace records = tools::records;

TEST(BranchRequests, writeEveryKeyInOrderAndReadBack) {
  const CreateBranch create{"main", "feature", false};
  EXPECT_EQ(records::toJson(create, tools::defaultJson()), R"({"source":"main","target":"feature","empty":false})");
  EXPECT_EQ(records::fromJson<CreateBranch>(records::toJson(create, tools::defaultJson()), tools::defaultJson()),
            create);
  EXPECT_EQ(records::toString(create), "CreateBranch(source=main, target=feature, empty=false)");

  // Quote and backslash are escaped, while non-ASCII UTF-8 bytes are written as they are and
  // survive the round trip.
  const DeleteBranch remove{"a\"b\\c \xC5\xBE"};
  EXPECT_EQ(records::toJson(remove, tools::defaultJson()), "{\"branch\":\"a\\\"b\\\\c \xC5\xBE\"}");
  EXPECT_EQ(records::fromJson<DeleteBranch>(records::toJson(remove, tools::defaultJson()), tools::defaultJson()),
            remove);

  const RenameBranch rename{"A", "B"};
  EXPECT_EQ(records::toJson(rename, tools::defaultJson()), R"({"branch":"A","name":"B"})");
  EXPECT_EQ(records::toString(rename), "RenameBranch(branch=A, name=B)");
  // Equality compares fields by position, so swapped values are unequal.
  EXPECT_NE(rename, (RenameBranch{"B", "A"}));
}

TEST(BranchRequests, refuseMissingOrNullKeys) {
  const char *createTexts[] = {R"({"source":"a","target":"b"})", R"({"source":"a","target":null,"empty":true})",
                               R"({"source":"a","target":"b","empty":null})"};
  for (const char *text : createTexts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records::fromJson<CreateBranch>(text, tools::preparedJson()), tools::json::JsonException);
  }
  EXPECT_THROW(records::fromJson<DeleteBranch>("{}", tools::preparedJson()), tools::json::JsonException);
  EXPECT_THROW(records::fromJson<RenameBranch>(R"({"branch":"a"})", tools::preparedJson()), tools::json::JsonException);
  // Here defaultJson() refuses the unknown key "x", whereas preparedJson() skips unknown keys in
  // the other model tests.
  EXPECT_THROW(records::fromJson<RenameBranch>(R"({"branch":"a","name":"b","x":1})", tools::defaultJson()),
               tools::json::JsonException);
}

} // namespace branch_requests_test
} // namespace cli::models
