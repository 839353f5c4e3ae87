/*
 * Checks that languagesToAdd splits only on commas, trims each item, drops blank items and keeps
 * order and duplicates. When no item remains it returns no list instead of an empty one.
 */
#include "cli/commands/LanguagesCommand.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace cli::commands {
namespace languages_command_test {

TEST(LanguagesCommand, languagesToAddAreTrimmedNonEmptyItemsInOrder) {
  using Languages = std::optional<std::vector<std::string>>;
  struct Row {
    std::string add;
    Languages expected;
  };
  const Row rows[] = {
      {"", std::nullopt},
      {",", std::nullopt},
      {" , \t,", std::nullopt},
      {"de", Languages({"de"})},
      {" de , ,fr-CA ", Languages({"de", "fr-CA"})},
      {"cs,cs", Languages({"cs", "cs"})},
      {",en,", Languages({"en"})},
      {"pt BR", Languages({"pt BR"})}, // only commas separate
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("add '" + row.add + "'");
    EXPECT_EQ(LanguagesCommand::languagesToAdd(row.add), row.expected);
  }
}

} // namespace languages_command_test
} // namespace cli::commands
