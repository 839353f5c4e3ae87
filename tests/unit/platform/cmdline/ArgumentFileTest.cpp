/*
 * Tests splitArgumentFile, which breaks a file's text into words with shell-like single quotes,
 * double quotes and backslashes, and rejects text that ends unfinished. It also tests
 * expandArgumentFiles, which replaces each "@path" argument with the words of the file read
 * through the given callback. Split and read errors both become UsageError messages naming the
 * file.
 */
#include "cli/platform/cmdline/ArgumentFile.hpp"

#include "cli/platform/cmdline/UsageError.hpp"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace cli::platform::cmdline {
namespace argument_file_test {

using Words = std::vector<std::string>;

// Adjacent quoted and unquoted pieces join into one word, and an empty pair of quotes still makes
// a word. "#" and "@" have no special meaning inside a file.
TEST(ArgumentFile, splitsWordsQuotesAndEscapes) {
  struct Row {
    std::string text;
    Words expected;
  };
  const Row rows[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"a b\tc\r\nd\n", {"a", "b", "c", "d"}},
      {"  --name  value  ", {"--name", "value"}},
      {"'a b' \"c d\"", {"a b", "c d"}},
      {"a\"b c\"d'e f'", {"ab cde f"}},
      {"'' \"\" x", {"", "", "x"}},
      {"'a\\b\"c'", {"a\\b\"c"}},           // nothing is special inside single quotes
      {"\"a\\\"b\\\\c'd\"", {"a\"b\\c'd"}}, // backslash escapes inside double quotes
      {"\"a\\nb\"", {"anb"}},               // ... and makes any character literal
      {"a\\ b \\'c\\\"", {"a b", "'c\""}},  // outside quotes too
      {"'it'\\''s'", {"it's"}},
      {"\"line one\nline two\"", {"line one\nline two"}},
      {"#not-a-comment", {"#not-a-comment"}},
      {"@other", {"@other"}},
      {"caf\xc3\xa9 \xe2\x82\xac", {"caf\xc3\xa9", "\xe2\x82\xac"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(splitArgumentFile(row.text, "args.txt"), row.expected);
  }
}

// An escaped quote does not close a double-quoted word, so "\"b c\\\"" still ends inside the
// quotes. A trailing backslash inside quotes is reported as the open quote rather than as an
// escape.
TEST(ArgumentFile, rejectsUnfinishedText) {
  struct Row {
    std::string text;
    std::string message;
  };
  const Row rows[] = {
      {"a 'b c", "Argument file 'args.txt' ends inside a single-quoted word."},
      {"a \"b c", "Argument file 'args.txt' ends inside a double-quoted word."},
      {"\"b c\\\"", "Argument file 'args.txt' ends inside a double-quoted word."},
      {"\"b c\\", "Argument file 'args.txt' ends inside a double-quoted word."},
      {"a b\\", "Argument file 'args.txt' ends inside a backslash escape."},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    try {
      splitArgumentFile(row.text, "args.txt");
      ADD_FAILURE() << "no error";
    } catch (const UsageError &e) {
      EXPECT_EQ(std::string(e.what()), row.message);
    }
  }
}

// readFile records every path it is asked for, so each row also checks which files were read and
// in what order. A file named twice is read twice.
TEST(ArgumentFile, expandsAtArgumentsOnly) {
  const std::map<std::string, std::string> files = {{"one", "x 'y z'"}, {"empty", ""}, {"dir/two", "@one"}};
  std::vector<std::string> reads;
  auto readFile = [&](const std::string &path) {
    reads.push_back(path);
    auto found = files.find(path);
    if (found == files.end()) {
      throw std::runtime_error("missing");
    }
    return found->second;
  };
  struct Row {
    Words args;
    Words expected;
    Words reads;
  };
  const Row rows[] = {
      {{"a", "@one", "b"}, {"a", "x", "y z", "b"}, {"one"}},
      {{"@empty"}, {}, {"empty"}},
      {{"@one", "@one"}, {"x", "y z", "x", "y z"}, {"one", "one"}},
      {{"@dir/two"}, {"@one"}, {"dir/two"}}, // words read from a file stay as they are
      {{"@@one", "@@", "@", "a@b", "-@x"}, {"@one", "@", "@", "a@b", "-@x"}, {}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.args.empty() ? "" : row.args.front());
    reads.clear();
    EXPECT_EQ(expandArgumentFiles(row.args, readFile), row.expected);
    EXPECT_EQ(reads, row.reads);
  }
}

TEST(ArgumentFile, unreadableFileIsAUsageError) {
  auto readFile = [](const std::string &) -> std::string { throw std::runtime_error("Permission denied"); };
  try {
    expandArgumentFiles({"ok", "@secret"}, readFile);
    ADD_FAILURE() << "no error";
  } catch (const UsageError &e) {
    // The read error's own text follows the file name, and the name is given without its "@".
    EXPECT_EQ(std::string(e.what()), "Cannot read argument file 'secret': Permission denied");
  }
}

TEST(ArgumentFile, splitErrorNamesTheFile) {
  auto readFile = [](const std::string &) -> std::string { return "'open"; };
  try {
    expandArgumentFiles({"@conf/args"}, readFile);
    ADD_FAILURE() << "no error";
  } catch (const UsageError &e) {
    // A split error from a read file names that file's path rather than "args.txt".
    EXPECT_EQ(std::string(e.what()), "Argument file 'conf/args' ends inside a single-quoted word.");
  }
}

} // namespace argument_file_test
} // namespace cli::platform::cmdline
