/*
 * Tests SourceFileCollector::collectFiles, which turns upload inputs (a pattern, a group and
 * excludes) into the files they select below a base folder. The fixture builds one fixed tree
 * under res, with regular files, a fifo, a link to /dev/zero, a link to a folder and a link to a
 * regular file. The collect helper renders each result as "pattern:relative path" in a multiset.
 * The tests cover single-file patterns against wildcard scans, `?`, group selection and input
 * order, patterns that leave the base through "..", and a blank base folder.
 */
#include "cli/commands/impl/upload/SourceFileCollector.hpp"

#include "cli/commands/impl/upload/FolderScanner.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cli::commands::impl::upload {
namespace source_file_collector_test {

namespace fs = std::filesystem;
using config::UploadInput;
using platform::io::MpFile;

// The group defaults to "" and the excludes to none, so most rows name only a pattern.
UploadInput input(const char *pattern, const char *group = "", std::vector<std::string> excludes = {}) {
  UploadInput rule;
  rule.pattern = pattern;
  rule.group = group;
  rule.excludes = std::move(excludes);
  return rule;
}

class SourceFileCollectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-collect-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The tree includes a/b.xml next to a1b.xml to show that `?` crosses slashes, and a deep file
    // to show how excludes act.
    for (const char *name :
         {"res/values/strings.xml", "res/values/arrays.xml", "res/values/sub/deep.xml", "res/values-de/strings.xml",
          "res/strings1.xml", "res/a/b.xml", "res/a1b.xml", "res/top.json"}) {
      fs::create_directories((root_ / name).parent_path());
      std::ofstream(root_ / name) << name;
    }
    // Entries that are no regular files, and a link that leads to one.
    ASSERT_EQ(::mkfifo((root_ / "res/pipe").c_str(), 0600), 0);
    // Reading through this link would never reach an end of file.
    fs::create_symlink("/dev/zero", root_ / "res/endless");
    fs::create_symlink("values", root_ / "res/folder-link");
    fs::create_symlink("values/strings.xml", root_ / "res/linked.xml");
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(root_);
    }
  }
  /// "<pattern of the input>:<relative path>" of every found file, as a set (listing order is the system's).
  std::multiset<std::string> collect(const std::vector<UploadInput> &inputs, const std::vector<std::string> &groups,
                                     const std::string &base = "res") {
    // The base is res unless a test names another folder, and every pattern is taken relative to
    // it.
    const MpFile baseFolder((root_ / base).string());
    std::multiset<std::string> result;
    for (const auto &found : SourceFileCollector::collectFiles(inputs, groups, baseFolder)) {
      // Each result keeps the input's pattern exactly as written, so the expected strings show
      // which input found which file.
      result.insert(found.data.pattern + ":" +
                    FolderScanner::relativePath(found.file->path(), baseFolder.path().size()));
    }
    return result;
  }

  fs::path root_;
};

TEST_F(SourceFileCollectorTest, collectsByPatternAsTheTableSays) {
  struct Row {
    const char *name;
    UploadInput rule;
    std::multiset<std::string> expected;
  };
  // Per these rows, a pattern without wildcards names one file, collected only if it is a regular
  // file or a link to one. A `?` crosses slashes only in the file part, and a missing or
  // non-folder scan root finds nothing.
  const Row rows[] = {
      {"single file", input("values/strings.xml"), {"values/strings.xml:values/strings.xml"}},
      {"single file that does not exist", input("values/missing.xml"), {}},
      {"single file excluded", input("values/strings.xml", "", {"values/*"}), {}},
      {"leading slash ignored",
       input("/values/*.xml"),
       {"/values/*.xml:values/strings.xml", "/values/*.xml:values/arrays.xml"}},
      {"question mark crosses slashes", input("a?b.xml"), {"a?b.xml:a/b.xml", "a?b.xml:a1b.xml"}},
      {"question mark with its own scan root", input("strings?.xml"), {"strings?.xml:strings1.xml"}},
      {"question mark in the folder part finds nothing", input("val?es/*.xml"), {}},
      {"a scan root that does not exist finds nothing", input("absent/*.xml"), {}},
      {"a scan root that is a file finds nothing", input("values/strings.xml/*.xml"), {}},
      {"a folder named without wildcards is skipped", input("values"), {}},
      {"a pipe named without wildcards is skipped", input("pipe"), {}},
      {"a link to a device is skipped", input("endless"), {}},
      {"a link to a folder is skipped", input("folder-link"), {}},
      {"a link to a regular file is collected", input("linked.xml"), {"linked.xml:linked.xml"}},
      {"exclude inside a scan",
       input("values*/**.xml", "", {"**/sub/**"}),
       {"values*/**.xml:values/strings.xml", "values*/**.xml:values/arrays.xml",
        "values*/**.xml:values-de/strings.xml"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // With no groups asked for, only inputs of the default "" group are collected.
    EXPECT_EQ(collect({row.rule}, {}), row.expected);
  }
}

TEST_F(SourceFileCollectorTest, groupsSelectTheirInputsAndEveryInputContributesInOrder) {
  const std::vector<UploadInput> inputs = {input("values/strings.xml"), input("values/arrays.xml", "beta"),
                                           input("values/strings.xml", "alpha")};
  // Without groups, only the first input, which has the default group, contributes.
  EXPECT_EQ(collect(inputs, {}), (std::multiset<std::string>{"values/strings.xml:values/strings.xml"}));
  EXPECT_EQ(collect(inputs, {"beta"}), (std::multiset<std::string>{"values/strings.xml:values/strings.xml",
                                                                   "values/arrays.xml:values/arrays.xml"}));
  // Asking for alpha keeps the default input and adds alpha's, in input order. The same path is
  // found twice, each time as its own MpFile object.
  const auto both = SourceFileCollector::collectFiles(inputs, {"alpha"}, MpFile((root_ / "res").string()));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].data.group, "");
  EXPECT_EQ(both[1].data.group, "alpha");
  EXPECT_EQ(both[0].file->path(), both[1].file->path());
  // Comparing the shared pointers shows two objects, not one object used twice.
  EXPECT_NE(both[0].file, both[1].file);
}

TEST_F(SourceFileCollectorTest, patternsMayLeaveTheBaseFolderThroughParentReferences) {
  fs::create_directories(root_ / "shared");
  std::ofstream(root_ / "shared" / "common.json") << "{}";
  // The relative path keeps the "..", since the file lies outside res.
  EXPECT_EQ(collect({input("../shared/*.json")}, {}),
            (std::multiset<std::string>{"../shared/*.json:../shared/common.json"}));
  EXPECT_EQ(collect({input("../shared/common.json")}, {}),
            (std::multiset<std::string>{"../shared/common.json:../shared/common.json"}));
}

// With an empty base path, a top-level pattern scans nothing and nothing is found.
TEST_F(SourceFileCollectorTest, aBlankBaseFolderMakesRootScansFindNothing) {
  const auto found = SourceFileCollector::collectFiles({input("*.json")}, {}, MpFile(""));
  EXPECT_TRUE(found.empty());
}

TEST_F(SourceFileCollectorTest, aTopLevelPatternScansTheWholeBaseFolder) {
  // A pattern without a folder part scans res itself, and `*` keeps the match to res's own files,
  // so only top.json is found.
  EXPECT_EQ(collect({input("*.json")}, {}), (std::multiset<std::string>{"*.json:top.json"}));
}

} // namespace source_file_collector_test
} // namespace cli::commands::impl::upload
