/*
 * Checks how branch listings are tidied and drawn: normalise fills in and orders the raw branch
 * records, and printBranches draws them as a tree under a fixed heading. The helpers turn colours
 * off, capture standard output around one print call and build the expected text, so each test
 * compares whole listings. The cases cover sibling glyphs, orphans, ids holding control
 * characters, an empty reply, loops, repeated ids and a cap on depth.
 */
#include "cli/commands/impl/BranchListImpl.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl {
namespace branch_list_impl_test {

using Info = BranchListImpl::BranchInfo;

// Colours are switched off and wasBlank cleared before capturing, so the text holds no escape
// codes and starts with its leading blank line; colours are switched back on afterwards for the
// tests that follow.
std::string captured(const std::function<void()> &print) {
  GLOBAL_USE_COLORS = false;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  print();
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

// Builds one expected row: the project link, then the id padded to 24 characters, or followed by a
// single space when it is 24 or longer, then the tree text. For id "m" that is 23 spaces. The
// padding counts the string given, so callers pass the id in the form it is shown.
std::string row(const std::string &id, const std::string &tree) {
  return std::string(settings::kWebBaseUrl) + "/p/" + id + std::string(id.size() < 24 ? 24 - id.size() : 1, ' ') +
         tree + "\n";
}

// A whole listing: the heading, the rows and the closing rule.
std::string listing(const std::string &rows) {
  const std::string rule(80, '-');
  return "\nURL" + std::string(44, ' ') + "Branch\n" + rule + "\n" + rows + rule + "\n";
}

TEST(BranchListImpl, normaliseSortsNamesAndPlacesBranchesWithoutSource) {
  // A blank parent is kept as it is, so a branch with a blank parent and no source hangs under "" and is not
  // reachable from the root.
  const std::vector<Info> branches = {
      {"b", "beta", "s", "m", "m"},          {"r1", "", "s", std::nullopt, std::nullopt},
      {"B", "Beta", "s", "m", std::nullopt}, {"r2", "root2", "s", "", std::nullopt},
      {"x", "x", "s", std::nullopt, "r1"},
  };
  // The expected order keeps Beta ahead of beta, as their first code units are ordered.
  const std::vector<Info> normalised = BranchListImpl::normalise(branches);
  std::vector<std::string> order;
  for (const Info &branch : normalised) {
    // Both optionals are dereferenced, relying on normalise to set parentId and sourceId for every
    // branch: a missing source takes the parent, as B shows, and the blank-named r1 is renamed
    // main with _e0 in both fields.
    order.push_back(branch.projectId + ":" + branch.name + ":" + *branch.parentId + ":" + *branch.sourceId);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"r1:main:_e0:_e0", "r2:root2::", "x:x:_e0:r1", "B:Beta:m:m", "b:beta:m:m"}));
}

TEST(BranchListImpl, twoRootsAndTheIndentBelowALastChild) {
  const std::vector<Info> branches = {
      {"m", "", "s", std::nullopt, std::nullopt},
      {"a", "a", "s", "m", "m"},
      {"a1", "a1", "s", "a", "a"},
      {"a2", "a2", "s", "a", "a"},
      {"z", "z", "s", "m", "m"},
      {"z1", "z1", "s", "z", "z"},
      {"z11", "z11", "s", "z1", "z1"},
      {"r", "r", "s", std::nullopt, std::nullopt},
      {"o", "orphan", "s", "gone", "gone"},
  };
  // A non-last child gets the tee glyph and passes a bar down to its children's column, while a
  // last child gets the corner and passes three spaces, as under z. The blank-named m is shown as
  // main, r is a second root, and orphan, whose parent is not in the list, does not appear.
  EXPECT_EQ(captured([&] { BranchListImpl::printBranches(branches); }),
            listing(row("m", "main") + row("a", "\u251C\u2500 a") + row("a1", "\u2502  \u251C\u2500 a1") +
                    row("a2", "\u2502  \u2514\u2500 a2") + row("z", "\u2514\u2500 z") +
                    row("z1", "   \u2514\u2500 z1") + row("z11", "      \u2514\u2500 z11") + row("r", "r")));
}

// The branch names start in one column whatever an id holds: the id is padded to the width it is shown with.
TEST(BranchListImpl, idsArePaddedAsShown) {
  const std::vector<Info> branches = {
      {"e\x1b[2J", "a", "s", std::nullopt, std::nullopt},
      {"d\x7f", "b", "s", std::nullopt, std::nullopt},
      {"c\xc2\x9b\x9b", "c", "s", std::nullopt, std::nullopt},
      {std::string("n\0", 2), "d", "s", std::nullopt, std::nullopt},
      {"t\tl\n", "e", "s", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(captured([&] { BranchListImpl::printBranches(branches); }),
            listing(row("e\\u001b[2J", "a") + row("d\\u007f", "b") + row("c\\u009b\\u009b", "c") +
                    row("n\\u0000", "d") + row("t\\u0009l\\u000a", "e")));
}

TEST(BranchListImpl, noBranchesPrintsOnlyTheWarning) {
  // With no branches neither the heading nor the rules are printed, only the blank line and the
  // warning.
  EXPECT_EQ(captured([] { BranchListImpl::printBranches({}); }), "\nNo branches found.\n");
}

TEST(BranchListImpl, aReplyThatLoopsEnds) {
  const std::vector<Info> branches = {
      {"_e0", "self", "s", std::nullopt, std::nullopt},
      {"p", "p", "s", std::nullopt, std::nullopt},
      {"q", "q", "s", "p", "p"},
      {"p", "p-again", "s", "q", "q"},
  };
  const std::string output = captured([&] { BranchListImpl::printBranches(branches); });
  // The branch named "_e0" is printed as a root once, but the walk does not enter the root's children again.
  EXPECT_EQ(output.find("self"), output.rfind("self")) << output;
  EXPECT_NE(output.find("p-again"), std::string::npos) << output;
  // The frame adds four lines, so fewer than twelve means the records are printed a bounded number
  // of times rather than the cycle between p and q repeating.
  EXPECT_LT(std::count(output.begin(), output.end(), '\n'), 12) << output;
}

TEST(BranchListImpl, aRepeatedIdListsItsChildrenUnderItsFirstRowOnly) {
  const std::vector<Info> branches = {
      {"m", "", "s", std::nullopt, std::nullopt},
      {"a", "first", "s", "m", "m"},
      {"a", "second", "s", "m", "m"},
      {"c", "child", "s", "a", "a"},
  };
  // Both rows for a are drawn as children of m, but c appears only under the first; the first gets
  // the tee glyph because the second follows it.
  EXPECT_EQ(captured([&] { BranchListImpl::printBranches(branches); }),
            listing(row("m", "main") + row("a", "\u251C\u2500 first") + row("c", "\u2502  \u2514\u2500 child") +
                    row("a", "\u2514\u2500 second")));
}

TEST(BranchListImpl, rowsStayAtMost64LevelsDeep) {
  // Each level holds a chain branch and a later sibling, so every column above a chain branch is a bar.
  std::vector<Info> branches = {{"m", "", "s", std::nullopt, std::nullopt}};
  // Builds a chain c1 to c70 with a sibling s at each level, giving 141 branches with the root.
  for (int level = 1; level <= 70; ++level) {
    const std::string parent = level == 1 ? "m" : "c" + std::to_string(level - 1);
    branches.push_back({"c" + std::to_string(level), "c" + std::to_string(level), "s", parent, parent});
    branches.push_back({"s" + std::to_string(level), "s" + std::to_string(level), "s", parent, parent});
  }
  const auto bars = [](int count) {
    std::string drawn;
    for (int column = 0; column < count; ++column) {
      drawn += "\u2502  ";
    }
    return drawn;
  };
  const std::string output = captured([&] { BranchListImpl::printBranches(branches); });
  // c65 sits at depth 65 and still gets 64 bar columns; from c66 on, the row starts with an
  // ellipsis column followed by 63 bars, so no row holds more than 64 columns before its glyph.
  EXPECT_NE(output.find(row("c65", bars(64) + "\u251C\u2500 c65")), std::string::npos) << output;
  EXPECT_NE(output.find(row("c66", "\u2026  " + bars(63) + "\u251C\u2500 c66")), std::string::npos) << output;
  EXPECT_NE(output.find(row("s70", "\u2026  " + bars(63) + "\u2514\u2500 s70")), std::string::npos) << output;
  // Four frame lines, one for the root and one for each of the 140 chain and sibling branches: the
  // cap shortens rows but drops none.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 4 + 1 + 140);
}

} // namespace branch_list_impl_test
} // namespace cli::commands::impl
