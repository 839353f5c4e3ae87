/*
 * Tests ListBranches, a list of BranchInfo entries. A missing list key decodes as an empty list,
 * and an empty list is left out when encoding. Each entry needs all five keys; parentId and
 * sourceId may be null, and null stays distinct from an empty string.
 */
#include "cli/models/ListBranches.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace list_branches_test {

namespace records = tools::records;

TEST(ListBranches, decodesEntriesWithNullIdsAndSkipsUnknownKeys) {
  // Unknown keys are skipped at both levels, inside an entry ("extra") and at the top ("more").
  const auto list = records::fromJson<ListBranches>(
      R"({"branches":[{"projectId":"p1","name":"","slug":"s","parentId":null,"sourceId":null,"extra":1},)"
      R"({"projectId":"p2","name":"dev","slug":"dev","parentId":"","sourceId":"p1"}],"more":true})",
      tools::preparedJson());
  ASSERT_EQ(list.branches.size(), 2U);
  EXPECT_FALSE(list.branches[0].sourceId.has_value());
  EXPECT_EQ(list.branches[1].parentId, std::optional<std::string>(""));
  // The text form prints a null id as null and an empty one as nothing.
  EXPECT_EQ(records::toString(list),
            "ListBranches(branches=[BranchInfo(projectId=p1, name=, slug=s, parentId=null, sourceId=null), "
            "BranchInfo(projectId=p2, name=dev, slug=dev, parentId=, sourceId=p1)])");
  // A null and an empty parent are different branches.
  ListBranches::BranchInfo nullParent = list.branches[1];
  nullParent.parentId.reset();
  EXPECT_NE(nullParent, list.branches[1]);
}

TEST(ListBranches, emptyObjectIsNoBranchesButEntriesNeedEveryKey) {
  EXPECT_TRUE(records::fromJson<ListBranches>("{}", tools::preparedJson()).branches.empty());
  // An empty list encodes as "{}", matching how a missing key decodes.
  EXPECT_EQ(records::toJson(records::fromJson<ListBranches>(R"({"branches":[]})", tools::preparedJson()),
                            tools::defaultJson()),
            "{}");
  // The three entries lack sourceId, have a null projectId, and lack name, in that order.
  const char *broken[] = {
      R"({"branches":[{"projectId":"p","name":"n","slug":"s","parentId":null}]})",
      R"({"branches":[{"projectId":null,"name":"n","slug":"s","parentId":null,"sourceId":null}]})",
      R"({"branches":[{"projectId":"p","slug":"s","parentId":null,"sourceId":null}]})",
  };
  for (const char *text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records::fromJson<ListBranches>(text, tools::preparedJson()), tools::json::JsonException);
  }
}

} // namespace list_branches_test
} // namespace cli::models
