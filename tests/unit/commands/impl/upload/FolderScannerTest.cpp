/*
 * Tests FolderScanner by building small trees in a fresh temporary folder and checking which files
 * it reports for a wildcard include and optional excludes. The fixture's scan helper turns each
 * pattern into a regex with tools::convertToWildcardRegex and runs the scanner from the root or
 * from a subfolder. It collects each reported path, relative to the root, into a multiset, so a
 * file reported twice through a link appears twice. The tests cover `*` against `**`, links to
 * files and folders, link loops, a folder reached by too many paths, paths longer than PATH_MAX, a
 * missing start folder and running out of descriptors.
 */
#include "cli/commands/impl/upload/FolderScanner.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/UniqueFd.hpp"
#include "cli/tools/Paths.hpp"
#include "support/MessageText.hpp"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli::commands::impl::upload {
namespace folder_scanner_test {

namespace fs = std::filesystem;
using platform::Regex;
using platform::io::MpFile;

class FolderScannerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the trailing six X characters in place and creates the folder, so it needs
    // the string's own writable buffer.
    std::string pattern = (fs::temp_directory_path() / "parlento-scan-XXXXXX").string();
    // An ASSERT in SetUp stops the test before any tree is built when no temporary folder could be
    // made.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // A failed test leaves its tree on disk so it can be inspected.
    if (!HasFailure()) {
      fs::remove_all(root_);
    }
  }
  void touch(const std::string &relative) {
    // Parent folders are created first, so a relative path of any depth can be touched in one
    // call.
    fs::create_directories((root_ / relative).parent_path());
    // Each file holds its own relative path, so no file is empty and any two can be told apart.
    std::ofstream(root_ / relative) << relative;
  }
  /// The relative paths of the files that `pattern` selects below `from` (relative to the root), scanning from
  /// the root as base folder.
  std::multiset<std::string> scan(const std::string &pattern, const std::string &from = "",
                                  const std::vector<std::string> &excludes = {}) {
    // The base folder is always the root, whatever `from` is, so every pattern is matched against
    // paths relative to the root.
    const MpFile base(root_.string());
    const Regex include(tools::convertToWildcardRegex(pattern));
    std::vector<Regex> excludePatterns;
    for (const auto &exclude : excludes) {
      excludePatterns.emplace_back(tools::convertToWildcardRegex(exclude));
    }
    std::multiset<std::string> found;
    // The scanner gets the length of the base path, which relativePath later cuts off. With root
    // "/tmp/parlento-scan-abc123", a file at ".../values/strings.xml" becomes "values/strings.xml"
    // once the leading slash is also dropped.
    FolderScanner scanner(base.path().size(), include, excludePatterns);
    scanner.scan(from.empty() ? base : base.child(from), [&](std::shared_ptr<const MpFile> file, models::SourceLink) {
      // A multiset keeps every report, so a file found twice is counted twice rather than hidden.
      found.insert(FolderScanner::relativePath(file->path(), base.path().size()));
    });
    return found;
  }

  fs::path root_;
};

TEST_F(FolderScannerTest, selectsFilesByPatternAcrossTheWholeTree) {
  touch("values/strings.xml");
  touch("values/sub/deep.xml");
  touch("values/sub/more/deeper.xml");
  touch("values/readme.txt");
  touch("top.json");
  touch("other/nested.json");
  struct Row {
    const char *pattern;
    std::multiset<std::string> expected;
  };
  const Row rows[] = {
      {"values/*.xml", {"values/strings.xml"}},
      {"values/**/*.xml", {"values/sub/deep.xml", "values/sub/more/deeper.xml"}},
      {"values/**.xml", {"values/strings.xml", "values/sub/deep.xml", "values/sub/more/deeper.xml"}},
      {"*.json", {"top.json"}},
      {"**.json", {"top.json", "other/nested.json"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(scan(row.pattern), row.expected);
  }
}

// The include selects both files, and the exclude then removes extra.xml.
TEST_F(FolderScannerTest, excludesWinOverTheInclude) {
  touch("values/strings.xml");
  touch("values/extra.xml");
  EXPECT_EQ(scan("values/*.xml", "values", {"**/extra.xml"}), (std::multiset<std::string>{"values/strings.xml"}));
}

TEST_F(FolderScannerTest, followsLinksToFilesAndFoldersUnderTheLinksOwnPath) {
  touch("real/strings.xml");
  touch("target.json");
  // Absolute targets are used, so both links resolve to files inside the temporary root.
  fs::create_directory_symlink(root_ / "real", root_ / "linked");
  fs::create_symlink(root_ / "target.json", root_ / "alias.json");
  // This link's target is never created, so the link dangles.
  fs::create_symlink(root_ / "nowhere", root_ / "broken.json");
  // Links that lead nowhere are left out as the dangling one is: through a file, and around in a loop.
  fs::create_symlink(root_ / "target.json" / "x", root_ / "through.json");
  // The relative target is resolved in the link's own folder, so the link points at itself.
  fs::create_symlink("looped.json", root_ / "looped.json");
  // The folder link's content is reported under the link's path, so the same real file appears
  // twice.
  EXPECT_EQ(scan("**.xml"), (std::multiset<std::string>{"real/strings.xml", "linked/strings.xml"}));
  // The file link is reported under its own name, while the dangling, through-a-file and looped
  // links are absent.
  EXPECT_EQ(scan("*.json"), (std::multiset<std::string>{"target.json", "alias.json"}));
}

// Reading a file for the bundle follows a link only where the scan did: at the file's own name, not at a folder
// on its way.
TEST_F(FolderScannerTest, tellsWhichFilesItReachedThroughALinkAtTheirOwnName) {
  touch("real/strings.xml");
  fs::create_directory_symlink(root_ / "real", root_ / "linked");
  fs::create_symlink(root_ / "real/strings.xml", root_ / "alias.xml");
  const MpFile base(root_.string());
  const Regex include(tools::convertToWildcardRegex("**.xml"));
  const std::vector<Regex> excludes;
  // Each reported path is paired with how it was reached. Only alias.xml, whose own name is a
  // link, is expected as Followed.
  std::set<std::pair<std::string, models::SourceLink>> found;
  FolderScanner(base.path().size(), include, excludes)
      .scan(base, [&](std::shared_ptr<const MpFile> file, models::SourceLink link) {
        found.emplace(FolderScanner::relativePath(file->path(), base.path().size()), link);
      });
  EXPECT_EQ(found, (std::set<std::pair<std::string, models::SourceLink>>{
                       {"real/strings.xml", models::SourceLink::NotFollowed},
                       {"linked/strings.xml", models::SourceLink::NotFollowed},
                       {"alias.xml", models::SourceLink::Followed}}));
}

TEST_F(FolderScannerTest, aLinkLoopEndsWithTheSameFileList) {
  touch("locales/en.json");
  touch("locales/de.json");
  touch("locales/sub/fr.json");
  // The file list is taken before any link exists, as the reference the scans with loops must
  // match.
  const std::multiset<std::string> before = scan("locales/**.json", "locales");
  // "loop" leads from locales back up to the root, and "self" leads from sub to sub itself.
  // Following either would nest locales/loop/locales/... forever, yet the expected list gains
  // nothing.
  fs::create_directory_symlink("..", root_ / "locales" / "loop");
  fs::create_directory_symlink(".", root_ / "locales" / "sub" / "self");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(scan("locales/**.json", "locales"), before);
  EXPECT_EQ(scan("**.json"), before);
  // The time bound fails the test if the scan walks deep into the loops before stopping.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(FolderScannerTest, aLinkToASiblingFolderIsWalkedAsAnotherFolder) {
  touch("v1/strings.xml");
  fs::create_directory_symlink("v1", root_ / "current");
  // A link to a sibling closes no loop, so its file is reported again under the link's name.
  EXPECT_EQ(scan("**.xml"), (std::multiset<std::string>{"v1/strings.xml", "current/strings.xml"}));
}

TEST_F(FolderScannerTest, aFolderReachedThroughManyPathsWithoutALoopEndsTheScanNamingIt) {
  // 24 folders, each with two links to the next: 2^23 paths lead to the last folder's file.
  constexpr int kDepth = 24;
  for (int level = 0; level < kDepth; ++level) {
    fs::create_directories(root_ / "chain" / ("d" + std::to_string(level)));
  }
  // Only the deepest folder, d23, holds a file.
  touch("chain/d" + std::to_string(kDepth - 1) + "/strings.xml");
  for (int level = 0; level + 1 < kDepth; ++level) {
    const fs::path folder = root_ / "chain" / ("d" + std::to_string(level));
    // The target is relative to the link's folder, so both links in d<n> lead to d<n+1>.
    const fs::path next = fs::path("..") / ("d" + std::to_string(level + 1));
    fs::create_directory_symlink(next, folder / "a");
    fs::create_directory_symlink(next, folder / "b");
  }

  const MpFile base(root_.string());
  const Regex include(tools::convertToWildcardRegex("chain/**.xml"));
  const std::vector<Regex> excludes;
  std::size_t found = 0;
  // Depth first, the last folder is the first to be entered a ninth time, after at most eight finds of its file.
  const auto sink = [&](std::shared_ptr<const MpFile>, models::SourceLink) {
    // Throwing from the sink stops a scanner that keeps walking after 64 reports, instead of
    // waiting through 2^23 paths.
    if (++found > 64) {
      throw std::runtime_error("the scan keeps walking the paths of the link chain");
    }
  };
  try {
    // The scan starts at chain/d0, below the root used as base, so the chain is walked from its
    // first folder.
    FolderScanner(base.path().size(), include, excludes).scan(base.child("chain/d0"), sink);
    FAIL() << "the scan ended without a failure after " << found << " files";
  } catch (const exceptions::UploadException &failure) {
    const std::string message = testing_support::messageText(failure.message()).value_or("");
    EXPECT_NE(message.find("more than 8 different paths"), std::string::npos) << message;
    // The folder is named in the message between the first pair of backticks.
    const auto open = message.find('`');
    const auto close = message.find('`', open + 1);
    ASSERT_NE(close, std::string::npos) << message;
    const fs::path named = message.substr(open + 1, close - open - 1);
    // The named path is the link path the scan took, such as ".../chain/d0/a/a/...". Resolving it
    // must lead to d23.
    EXPECT_TRUE(named.string().starts_with((root_ / "chain" / "d0").string())) << message;
    EXPECT_EQ(fs::canonical(named), fs::canonical(root_ / "chain" / ("d" + std::to_string(kDepth - 1))));
  }
  EXPECT_LE(found, 8u);
}

TEST_F(FolderScannerTest, eightPathsToOneFolderAreAllWalked) {
  touch("shared/strings.xml");
  // The links are made for aliases 1 to 7, which together with shared itself gives eight paths to
  // one folder, the most that is still walked.
  for (int index = 1; index < 8; ++index) {
    fs::create_directory_symlink("shared", root_ / ("alias" + std::to_string(index)));
  }
  std::multiset<std::string> expected{"shared/strings.xml"};
  for (int index = 1; index < 8; ++index) {
    expected.insert("alias" + std::to_string(index) + "/strings.xml");
  }
  // Eight reports of the file are expected: one under shared and one under each alias.
  EXPECT_EQ(scan("**.xml"), expected);

  // A ninth path to shared makes the scan throw.
  fs::create_directory_symlink("shared", root_ / "alias8");
  EXPECT_THROW(scan("**.xml"), exceptions::UploadException);
}

// The system takes a path of at most PATH_MAX bytes in one call; a folder below a longer path is no empty folder.
TEST_F(FolderScannerTest, findsTheFilesOfFoldersBelowAPathLongerThanTheSystemTakesInOneCall) {
  // A 200-byte folder name fits within NAME_MAX but lets a few levels add up past PATH_MAX.
  const std::string name(200, 'd');
  // With a PATH_MAX of 4096, this gives 4096 / 200 + 4 = 24 levels, or 24 × 201 = 4824 bytes of
  // relative path.
  const int levels = PATH_MAX / static_cast<int>(name.size()) + 4;
  // Each folder is made relative to the one before, since no single path reaches the deepest ones.
  std::vector<platform::io::UniqueFd> folders;
  // The root's descriptor anchors the chain: every later folder is made and opened relative to the
  // descriptor of the one above it.
  folders.emplace_back(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folders.back());
  std::string relative;
  std::multiset<std::string> expected;
  for (int level = 0; level < levels; ++level) {
    ASSERT_EQ(::mkdirat(folders.back().get(), name.c_str(), 0700), 0);
    // Every descriptor is kept open, so the deepest folders can still be reached for cleanup.
    folders.emplace_back(::openat(folders.back().get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folders.back());
    relative += name + "/";
    // One file sits at a short depth that any path reaches, and one sits at the deepest level,
    // past PATH_MAX.
    if (level == 1 || level + 1 == levels) {
      platform::io::UniqueFd file(::openat(folders.back().get(), "strings.json", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      ASSERT_TRUE(file);
      expected.insert(relative + "strings.json");
    }
    // A link at the bottom is looked at relative to its folder too.
    if (level + 1 == levels) {
      ASSERT_EQ(::symlinkat("strings.json", folders.back().get(), "alias.json"), 0);
      expected.insert(relative + "alias.json");
    }
  }
  // This guards the premise: if the deepest path were not too long, the test would prove nothing.
  ASSERT_GT((root_ / relative).string().size(), static_cast<std::size_t>(PATH_MAX));

  // Both files and the link at the bottom must be reported, although their full paths exceed
  // PATH_MAX.
  EXPECT_EQ(scan("**.json"), expected);

  // Removed here, folder by folder from the bottom: no path reaches the deepest ones.
  ::unlinkat(folders.back().get(), "alias.json", 0);
  // Index 0, the root's descriptor, is left alone; TearDown removes the root. Each step removes
  // the level's file where one exists, closes that level's descriptor and removes the folder by
  // name from its parent.
  for (std::size_t index = folders.size() - 1; index > 0; --index) {
    ::unlinkat(folders[index].get(), "strings.json", 0);
    folders.pop_back();
    ::unlinkat(folders.back().get(), name.c_str(), AT_REMOVEDIR);
  }
}

// A start folder that does not exist yields an empty result rather than an exception.
TEST_F(FolderScannerTest, aMissingFolderFindsNothing) { EXPECT_TRUE(scan("**", "absent").empty()); }

// A folder that cannot be opened for want of a descriptor is no empty folder: its files would be left out unseen.
TEST_F(FolderScannerTest, aFolderThatCannotBeOpenedForWantOfADescriptorEndsTheScan) {
  touch("res/a.json");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // open returns the lowest free descriptor. If 0 to 4 are in use it returns 5, and a soft limit
  // of 5 then allows no new descriptor.
  const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // The failure is kept as a string so the limit is restored before any assertion can stop the
  // test.
  std::string failure;
  try {
    scan("**.json");
  } catch (const platform::io::MpIOException &e) {
    failure = e.what();
  } catch (...) {
    failure = "another exception";
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  // The message names the folder that could not be listed, followed by the system's text for the
  // error.
  EXPECT_EQ(failure, "Cannot list the folder " + root_.string() + ": Too many open files.");
}

TEST(FolderScanner, relativePathDropsTheBaseAndLeadingSlashes) {
  // The first `length` characters are dropped, then any leading slashes: "res/values/strings.xml"
  // with 3 leaves "/values/strings.xml", which becomes "values/strings.xml".
  EXPECT_EQ(FolderScanner::relativePath("res/values/strings.xml", 3), "values/strings.xml");
  EXPECT_EQ(FolderScanner::relativePath("strings.xml", 0), "strings.xml");
  EXPECT_EQ(FolderScanner::relativePath("/abs/x", 0), "abs/x");
  // "./x" with 1 leaves "/x", which becomes "x".
  EXPECT_EQ(FolderScanner::relativePath("./x", 1), "x");
}

} // namespace folder_scanner_test
} // namespace cli::commands::impl::upload
