#include "cli/tools/Paths.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/platform/Regex.hpp"
#include "support/MessageText.hpp"

#include <gtest/gtest.h>

namespace cli::tools {
namespace paths_test {

TEST(Paths, cleanPath) {
  struct Row {
    std::string path;
    std::string strip;
    std::string keep;
  };
  const Row rows[] = {
      {" . ", "", ""},
      {".", "", ""},
      {"./src/", "src", "src"},
      {".\\src\\", "src", "src"},
      {"/abs/dir/", "abs/dir", "/abs/dir"},
      {"\\\\server\\share\\", "server\\share", "\\\\server\\share"},
      {"../x", "../x", "../x"},
      {"a//b", "a//b", "a//b"},
      {" a ", " a ", " a "},
      {"./", "", ""},
      {"", "", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE("'" + row.path + "'");
    EXPECT_EQ(cleanPath(row.path, PathStart::Strip), row.strip);
    EXPECT_EQ(cleanPath(row.path, PathStart::Keep), row.keep);
  }
}

TEST(Paths, joinPath) {
  struct Row {
    std::string base;
    std::string part;
    std::string joined;
  };
  const Row rows[] = {
      {"", "./parlento.json", "./parlento.json"},
      {"  ", "./x/", "./x/"},
      {"./app", "parlento.json", "app/parlento.json"},
      {"/home/me/", "/conf/a.json", "/home/me/conf/a.json"},
      {".", "a.json", "a.json"},
      {"dir", ".", "dir/"},
      {"proj", "data/app.ios", "proj/data/app.ios"},
      {"C:\\work\\", ".\\out\\x.ios", "C:\\work/out\\x.ios"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE("'" + row.base + "' + '" + row.part + "'");
    EXPECT_EQ(joinPath(row.base, row.part), row.joined);
  }
}

class SelectBranchTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }

  std::pair<std::string, std::string> select(const std::string &configBranch,
                                             const std::optional<std::string> &option) {
    wasBlank = false;
    testing::internal::CaptureStdout();
    std::string branch = selectBranch(configBranch, option);
    return {branch, testing::internal::GetCapturedStdout()};
  }
};

TEST_F(SelectBranchTest, theOptionWinsUnlessItIsBlank) {
  GLOBAL_USE_COLORS = false;
  EXPECT_EQ(select("dev", "  "), std::make_pair(std::string("dev"), std::string("\nUsing branch `dev`...\n\n")));
  EXPECT_EQ(select("dev", "feature"),
            std::make_pair(std::string("feature"), std::string("\nUsing branch `feature`...\n\n")));
  EXPECT_EQ(select(" dev ", std::nullopt),
            std::make_pair(std::string(" dev "), std::string("\nUsing branch ` dev `...\n\n")));
  EXPECT_EQ(select("", std::nullopt), std::make_pair(std::string(""), std::string("")));
  EXPECT_EQ(select("  ", ""), std::make_pair(std::string("  "), std::string("")));
}

TEST_F(SelectBranchTest, quietModeOnlySilencesTheAnnouncement) {
  TOTAL_QUIET_MODE = true;
  EXPECT_EQ(select("dev", std::nullopt), std::make_pair(std::string("dev"), std::string("")));
}

TEST_F(SelectBranchTest, aBranchThatNoHeaderCanCarryIsRefusedBeforeItIsAnnounced) {
  GLOBAL_USE_COLORS = false;
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"", "dev\r\nX-Injected: yes"}, {"", "dev\n"}, {"", std::string("dev\0main", 8)}, {"a\rb", std::nullopt},
      {std::string("\0", 1), " "},
  };
  for (const auto &[configBranch, option] : rows) {
    SCOPED_TRACE(configBranch + "|" + option.value_or("<none>"));
    testing::internal::CaptureStdout();
    try {
      selectBranch(configBranch, option);
      ADD_FAILURE() << "no UnsendableValueException";
    } catch (const UnsendableValueException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()),
                "The branch name holds a control character (CR, LF or NUL) that cannot be sent in "
                "a header; nothing was sent.");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  // Only the branch that is used counts, and a tab is no line break.
  EXPECT_EQ(select("a\nb", "dev\tx").first, "dev\tx");
  EXPECT_NO_THROW(requireSendableInHeader("v1 \t", "tag name"));
  EXPECT_THROW(requireSendableInHeader("v1\n", "tag name"), UnsendableValueException);
}

// A header name is a token: a name that would make part of one takes its characters only.
TEST(Paths, aNameThatWouldBePartOfAHeaderNameTakesTokenCharactersOnly) {
  for (std::string_view name : {"plural", "A-z_0.9", "!#$%&'*+-.^_`|~", ""}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(requireHeaderNameCharacters(name, "conversion parameter name"));
  }
  const std::pair<std::string, std::string> refused[] = {
      {"a:b", "a:b"},     {"a b", "a b"},   {"a\tb", "a\\u0009b"},  {"(a)", "(a)"},
      {"a/b", "a/b"},     {"a\"b", "a\"b"}, {"a@b", "a@b"},         {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\x7f", "a\x7f"}, {"{a}", "{a}"},   {"a=b;c,d", "a=b;c,d"}, {"a?b", "a?b"},
  };
  for (const auto &[name, shown] : refused) {
    SCOPED_TRACE(name);
    try {
      requireHeaderNameCharacters(name, "conversion parameter name");
      ADD_FAILURE() << "no UnsendableValueException";
    } catch (const UnsendableValueException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()),
                "The conversion parameter name `" + shown +
                    "` holds a character that cannot be part of a header name (only ASCII "
                    "letters, digits and !#$%&'*+-.^_`|~ can); nothing was sent.");
    }
  }
}

TEST_F(SelectBranchTest, theAnnouncementIsCyanAndBold) {
  const Colors &c = colors();
  auto [branch, printed] = select("", "dev");
  EXPECT_EQ(printed, "\n" + c.CYAN + c.BOLD + "Using branch `dev`..." + c.RESET + "\n\n");
}

TEST(Paths, createAndroidFlavoredFolder) {
  struct Row {
    std::vector<std::string> flavors;
    std::string buildType;
    std::string folder;
  };
  const Row rows[] = {
      {{}, "", "main"},
      {{""}, "", "main"},
      {{"  "}, "", "main"},
      {{}, "Release", "release"},
      {{"Free"}, "debug", "freeDebug"},
      {{"dim:Paid", "demo"}, "release", "paidDemoRelease"},
      {{""}, "debug", "debug"},
      {{"free"}, "", "free"},
      {{"free", "play"}, "debug", "freePlayDebug"},
      {{"", "", "free"}, "", "free"},
      {{}, " ", " "},
      {{"a:b:c"}, "", "b:c"},
      {{"ÉTÉ"}, "ÉCOLE", "étéÉcole"},
      {{"free", "ǆx"}, "", "freeǅx"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.flavors) + " '" + row.buildType + "'");
    EXPECT_EQ(createAndroidFlavoredFolder(row.flavors, row.buildType), row.folder);
  }
}

TEST(Paths, escapeCharsInOrder) {
  const auto &characters = escapeChars();
  EXPECT_EQ(std::string(characters.begin(), characters.end()), "<([{\\^=$!|]})?*+.>");
}

TEST(Paths, convertToWildcardRegexExpressions) {
  const std::pair<std::string, std::string> rows[] = {
      {"***", "^.*[^/]*$"},
      {"src/*.json", "^src/[^/]*\\.json$"},
      {"src/**/*.json", "^src/.*/[^/]*\\.json$"},
      {"file?.txt", "^file.\\.txt$"},
      {"a\\b", "^a/b$"},
      {"a+b(1).txt", "^a\\+b\\(1\\)\\.txt$"},
      {"<{[^=$!|]}>", "^\\<\\{\\[\\^\\=\\$\\!\\|\\]\\}\\>$"},
      {"", "^$"},
  };
  for (const auto &[pattern, expression] : rows) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(convertToWildcardRegex(pattern), expression);
  }
}

TEST(Paths, wildcardPatternsMatchWholePathsByCharacter) {
  struct Row {
    std::string pattern;
    std::string path;
    bool matches;
  };
  const Row rows[] = {
      {"src/*.json", "src/en.json", true},
      {"src/*.json", "src/a/en.json", false},
      {"src/*.json", "xsrc/en.json", false},
      {"src/**/*.json", "src/a/b/en.json", true},
      {"src/**/*.json", "src//en.json", true},
      {"src/**/*.json", "src/en.json", false},
      {"file?.txt", "file1.txt", true},
      {"file?.txt", "file/.txt", true},
      {"file?.txt", "fileé.txt", true},
      {"file?.txt", "file😀.txt", true},
      {"file?.txt", "file12.txt", false},
      {"src\\*.json", "src/en.json", true},
      {"a+b(1).txt", "a+b(1).txt", true},
      {"a+b(1).txt", "aab1.txt", false},
      {"*.JSON", "en.json", false},
      {"values-*/strings.xml", "values-fr/strings.xml", true},
      {"***", "a/b/c", true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.pattern + " ~ " + row.path);
    EXPECT_EQ(platform::Regex(convertToWildcardRegex(row.pattern)).matches(row.path), row.matches);
  }
}

// Text that looks like an internal placeholder is still literal text of the pattern (found by fuzzing).
TEST(Paths, wildcardPatternTextIsNeverTakenForAWildcard) {
  const std::pair<std::string, std::string> rows[] = {
      {"~~QUESTION_MARK~~.txt", "^~~QUESTION_MARK~~\\.txt$"},
      {"~~SINGLE_STAR~~/~~DOUBLE_STAR~~", "^~~SINGLE_STAR~~/~~DOUBLE_STAR~~$"},
  };
  for (const auto &[pattern, expression] : rows) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(convertToWildcardRegex(pattern), expression);
  }
  EXPECT_TRUE(platform::Regex(convertToWildcardRegex("~~QUESTION_MARK~~.txt")).matches("~~QUESTION_MARK~~.txt"));
  EXPECT_FALSE(platform::Regex(convertToWildcardRegex("~~SINGLE_STAR~~")).matches("a"));
}

TEST(Paths, baseUrlAndUrlPath) {
  EXPECT_EQ(baseUrl("https://api.parlento.example/cli"), "https://app.parlento.example");
  EXPECT_EQ(baseUrl("http://127.0.0.1:8080/api/connect/cli"), "http://127.0.0.1:8080");
  EXPECT_EQ(baseUrl("https://api.parlento.example:443/cli"), "https://api.parlento.example:443");
  EXPECT_EQ(urlPath("https://app.parlento.example/p/123/files"), "/p/123/files");
  EXPECT_EQ(urlPath("https://app.parlento.example"), "/");
  EXPECT_EQ(urlPath("https://app.parlento.example/"), "/");
  EXPECT_EQ(urlPath("no-scheme/x"), "/x");
}

// Web links are shown and written into files that ship with the user's app: the endpoint's credentials stay out.
TEST(Paths, baseUrlLeavesOutUserAndPassword) {
  const std::pair<std::string, std::string> rows[] = {
      {"http://alice:S3cr3tPw@127.0.0.1:8080/cli", "http://127.0.0.1:8080"},
      {"http://alice:S3cr#tPw@127.0.0.1:8080/cli", "http://127.0.0.1:8080"},
      {"https://alice@api.parlento.example/cli", "https://app.parlento.example"},
      // Read as the transport reads them, which sends these to the host after the "@".
      {"http:/alice:S3cr3tPw@127.0.0.1:8080/cli", "http://127.0.0.1:8080"},
      {"http:alice:S3cr3tPw@127.0.0.1:8080/cli", "http://127.0.0.1:8080"},
      {"alice:S3cr3tPw@127.0.0.1:8080/cli", "http://127.0.0.1:8080"},
      {"https:/alice:S3cr3tPw@api.parlento.example/cli", "https://app.parlento.example"},
  };
  for (const auto &[endpoint, base] : rows) {
    SCOPED_TRACE(endpoint);
    EXPECT_EQ(baseUrl(endpoint), base);
  }
  // Addresses the transport refuses never get a reply to link to; what they give still holds no credentials.
  for (const char *endpoint : {"http://alice:S3cr/3tPw@127.0.0.1:8080/cli", "//alice:S3cr3tPw@127.0.0.1:8080/cli"}) {
    SCOPED_TRACE(endpoint);
    const std::string base = baseUrl(endpoint);
    EXPECT_EQ(base.find("alice"), std::string::npos) << base;
    EXPECT_EQ(base.find("S3cr"), std::string::npos) << base;
  }
}

} // namespace paths_test
} // namespace cli::tools
