/*
 * Checks two helpers of the validation model: createPath, which joins key and index parts into one
 * path, and the root and container builders, whose returned nodes carry the empty key.
 */
#include "cli/config/validation/Validation.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VObject.hpp"

#include <gtest/gtest.h>

namespace validation_test {

namespace validation = cli::config::validation;

TEST(Validation, createPathJoinsKeysAndIndexes) {
  struct Row {
    std::initializer_list<std::string_view> parts;
    const char *expected;
  };
  // Empty or blank parts are skipped, a "*" part is dropped, and a part starting with "[" attaches
  // without a dot. Other text keeps its inner and trailing spaces but loses the leading one, so "
  // a b " then "c" gives "a b .c".
  const Row rows[] = {
      {{"", ""}, ""},
      {{"", "upload"}, "upload"},
      {{"upload", "files"}, "upload.files"},
      {{"upload", "files", "[0]"}, "upload.files[0]"},
      {{"download", "*", "en"}, "download.en"},
      {{"  ", "upload"}, "upload"},
      {{"[0]", "upload"}, "[0].upload"},
      {{" a b ", "c"}, "a b .c"},
      {{"x", "[1]", "[2]", "y"}, "x[1][2].y"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(validation::createPath(row.parts), row.expected);
  }
}

TEST(Validation, rootsAndHoldersHaveTheEmptyKey) {
  const auto root = validation::root(
      [](validation::VObject &object) { object.string("a", false, std::nullopt, "", "", std::nullopt, {}); });
  EXPECT_EQ(root->key(), "");
  ASSERT_EQ(root->children().size(), 1U);
  // The single child that stringSubtype adds is keyed "*", the wildcard that createPath leaves out
  // of a path.
  const auto holder = validation::container([](validation::VArray &array) { array.stringSubtype("ids"); });
  EXPECT_EQ(holder->key(), "");
  EXPECT_EQ(holder->children().front()->key(), "*");
}

} // namespace validation_test
