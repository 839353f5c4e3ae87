#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl::download {
namespace target_guard_test {
namespace fs = std::filesystem;

class TargetGuardTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-guard-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "project" / "res");
    fs::create_directories(dir_ / "outside");
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }
  std::string project() const { return (dir_ / "project").string(); }

  fs::path dir_;
};

TEST_F(TargetGuardTest, acceptsPathsInsideAndRefusesPathsThatClimbOut) {
  const TargetGuard guard({project()});
  struct Row {
    std::string target;
    bool allowed;
  };
  const Row rows[] = {
      {project() + "/res/values-de/strings.xml", true},
      {project() + "/res/../strings.xml", true},
      {project() + "//res//x.json", true},
      {project() + "/new/folder/x.json", true},
      {project() + "/../outside/x.json", false},
      {project() + "/res/../../x.json", false},
      {project() + "\\..\\..\\x.json", false},
      {"/etc/passwd", false},
      {project() + "/..", false},
      {dir_.string() + "/projectX/file", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(guard.allows(row.target), row.allowed);
  }
}

TEST_F(TargetGuardTest, relativeTargetsAreResolvedAgainstTheCurrentDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(project());
  const TargetGuard guard({""});
  const bool inside = guard.allows("res/strings.xml");
  const bool climbing = guard.allows("../outside/strings.xml");
  const bool absolute = guard.allows("/tmp/strings.xml");
  fs::current_path(previous);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(climbing);
  EXPECT_FALSE(absolute);
}

TEST_F(TargetGuardTest, refusesAFolderThatLeadsOutThroughALink) {
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "res" / "escape");
  fs::create_directory_symlink(dir_ / "project" / "res", dir_ / "project" / "alias");
  const TargetGuard guard({project()});
  EXPECT_FALSE(guard.allows(project() + "/res/escape/x.json"));
  EXPECT_FALSE(guard.allows(project() + "/res/escape/new/deeper/x.json"));
  // The link's ".." is taken where the link points, as the system does.
  EXPECT_FALSE(guard.allows(project() + "/res/escape/../x.json"));
  EXPECT_TRUE(guard.allows(project() + "/alias/x.json"));
}

TEST_F(TargetGuardTest, aLinkReachedThroughAFolderThatDoesNotExistYetStillCounts) {
  // The download creates "new" before it writes, so "new/.." is the project again and "escape" is followed.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "escape");
  const TargetGuard guard({project()});
  const std::string rows[] = {project() + "/new/../escape/x.json", project() + "/new/deeper/../../escape/x.json",
                              project() + "/new/../escape/new/x.json", project() + "/new/./../escape/x.json"};
  for (const std::string &target : rows) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(guard.allows(target));
  }
  EXPECT_TRUE(guard.allows(project() + "/new/../res/x.json"));
}

TEST_F(TargetGuardTest, aLinkAtTheTargetItselfIsNotFollowed) {
  fs::create_symlink(dir_ / "outside" / "victim.txt", dir_ / "project" / "res" / "strings.xml");
  const TargetGuard guard({project()});
  EXPECT_TRUE(guard.allows(project() + "/res/strings.xml"));
}

TEST_F(TargetGuardTest, anyOfSeveralRootsWillDo) {
  const TargetGuard guard({project(), (dir_ / "outside").string()});
  EXPECT_TRUE(guard.allows((dir_ / "outside" / "x.json").string()));
  EXPECT_FALSE(guard.allows((dir_ / "x.json").string()));
}

TEST_F(TargetGuardTest, checkNamesTheTargetInItsFailure) {
  const TargetGuard guard({project()});
  const std::string target = project() + "/../../x.json";
  try {
    guard.check(target);
    FAIL() << "no exception";
  } catch (const exceptions::DownloadException &e) {
    EXPECT_EQ(*e.message(), "The target file `" + target +
                                "` lies outside the folder the download may write to. Nothing was written to it.");
  }
  EXPECT_NO_THROW(guard.check(project() + "/res/x.json"));
}

TEST_F(TargetGuardTest, refusesATargetHoldingAControlByteAndShowsItEscaped) {
  // Each looks inside the project as a whole text; the system would stop at the NUL and act beside it.
  const TargetGuard guard({project()});
  struct Row {
    std::string target;
    std::string shown;
  };
  const std::string nul(1, '\0');
  const Row rows[] = {
      {project() + "/../ESC" + nul + "/../project/x.json", project() + "/../ESC\\u0000/../project/x.json"},
      {project() + "/res/x" + nul, project() + "/res/x\\u0000"},
      {project() + "/res/line\nbreak.json", project() + "/res/line\\u000abreak.json"},
      {project() + "/res/\x1b[31mred.json", project() + "/res/\\u001b[31mred.json"},
      {project() + "/res/\x1f.json", project() + "/res/\\u001f.json"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_FALSE(guard.allows(row.target));
    try {
      guard.check(row.target);
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::DownloadException &e) {
      EXPECT_EQ(*e.message(), "The target file `" + row.shown +
                                  "` lies outside the folder the download may write to. Nothing was written to it.");
    }
  }
  // Blanks, DEL and bytes beyond ASCII are ordinary name characters.
  EXPECT_TRUE(guard.allows(project() + "/res/a b \x7f \xc3\xa9.json"));
}

// The folder a file goes to, as the writer opens it: the path of the folder the descriptor holds.
std::string heldPath(const TargetGuard::Folder &folder) {
  return fs::read_symlink("/proc/self/fd/" + std::to_string(folder->get())).string();
}

TEST_F(TargetGuardTest, opensTheFolderOfATargetWithoutLeavingTheRoot) {
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "res" / "escape");
  fs::create_directory_symlink("res", dir_ / "project" / "alias");
  fs::create_directory_symlink(dir_ / "project" / "res", dir_ / "project" / "absolute-alias");
  std::ofstream(dir_ / "project" / "res" / "plain") << "a file";
  const TargetGuard guard({project()});
  enum class Outcome { Opened, Outside, NotAFolder };
  struct Row {
    std::string target;
    Outcome created;
    fs::path folder;  // where Create opens it
    fs::path deepest; // where Deepest stops
  };
  const fs::path res = dir_ / "project" / "res";
  const Row rows[] = {
      {project() + "/res/x.json", Outcome::Opened, res, res},
      {project() + "/alias/x.json", Outcome::Opened, res, res},
      {project() + "/absolute-alias/x.json", Outcome::Opened, res, res},
      {project() + "/res/new/deeper/x.json", Outcome::Opened, res / "new" / "deeper", res},
      {project() + "/res/escape/x.json", Outcome::Outside, {}, res},
      {project() + "/alias/escape/new/x.json", Outcome::Outside, {}, res},
      {project() + "/res/plain/x.json", Outcome::NotAFolder, {}, res},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(heldPath(guard.folder(row.target, TargetGuard::FolderUse::Deepest)), row.deepest.string());
    try {
      const TargetGuard::Folder folder = guard.folder(row.target, TargetGuard::FolderUse::Create);
      EXPECT_EQ(row.created, Outcome::Opened);
      EXPECT_EQ(heldPath(folder), row.folder.string());
    } catch (const exceptions::DownloadException &e) {
      EXPECT_EQ(row.created, Outcome::Outside) << *e.message();
    } catch (const platform::io::MpIOException &e) {
      EXPECT_EQ(row.created, Outcome::NotAFolder) << *e.message();
      EXPECT_EQ(*e.message(), "Cannot open file " + row.target + ".");
      EXPECT_EQ(exceptions::messageOf(e.cause()), "Not a directory");
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
}

TEST_F(TargetGuardTest, aFolderOnceOpenedStaysTheFolderWrittenTo) {
  const TargetGuard guard({project()});
  const std::string target = project() + "/res/sub/x.json";
  const TargetGuard::Folder first = guard.folder(target, TargetGuard::FolderUse::Create);
  // Swapped for a link that leads out of the project.
  fs::rename(dir_ / "project" / "res" / "sub", dir_ / "project" / "res" / "moved");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "res" / "sub");
  EXPECT_EQ(heldPath(guard.folder(target, TargetGuard::FolderUse::Create)),
            (dir_ / "project" / "res" / "moved").string());
  // A guard that never opened it refuses the link.
  const TargetGuard fresh({project()});
  EXPECT_THROW(fresh.folder(target, TargetGuard::FolderUse::Create), exceptions::DownloadException);
}

} // namespace target_guard_test
} // namespace cli::commands::impl::download
