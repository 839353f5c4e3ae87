/*
 * Tests that CamelFolderParser splits a folder name into lower-case words at each upper-case
 * letter, digit run or underscore, after dropping the surrounding slashes. An empty or slash-only
 * name yields one empty word, and non-ASCII letters such as 'Ä' start a word too.
 */
#include "cli/transforms/tools/CamelFolderParser.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace camel_folder_parser_test {

using cli::transforms::tools::CamelFolderParser;

TEST(CamelFolderParser, splitsCamelCaseIntoLowerCaseWords) {
  struct Row {
    std::string folder;
    std::vector<std::string> words;
  };
  const Row rows[] = {
      {"freeDebug", {"free", "debug"}},
      {"/freeStagingRelease/", {"free", "staging", "release"}},
      {"Debug", {"debug"}},
      {"free2Debug", {"free", "2", "debug"}},
      {"my_flavor", {"my", "_flavor"}},
      {"", {""}},
      {"/", {""}},
      {"überÄrger", {"über", "ärger"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(CamelFolderParser::instance().parse(row.folder), row.words);
  }
}

} // namespace camel_folder_parser_test
