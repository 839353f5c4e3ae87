#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace cli::commands::impl::download {
namespace target_guard_test {
namespace fs = std::filesystem;

constexpr std::string_view kOutside = "` lies outside the folder the download may write to. Nothing was written to it.";
constexpr std::string_view kControl = "` holds a control character. Nothing was written to it.";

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

// The folder a file goes to, as the writer opens it: the path of the folder the descriptor holds.
std::string heldPath(const TargetGuard::Folder &folder) {
  return fs::read_symlink("/proc/self/fd/" + std::to_string(folder->get())).string();
}

// The message the guard refuses target with, or a failure of the test when it lets it pass.
std::string refusalOf(const TargetGuard &guard, const std::string &target) {
  try {
    guard.check(target);
  } catch (const exceptions::DownloadException &e) {
    return *testing_support::messageText(e.message());
  }
  ADD_FAILURE() << "no exception for " << target;
  return {};
}

// A refused target is refused by every use of the guard, and check says why.
void expectRefusedEverywhere(const TargetGuard &guard, const std::string &target, const std::string &message) {
  EXPECT_FALSE(guard.allows(target));
  for (const auto use : {TargetGuard::FolderUse::Deepest, TargetGuard::FolderUse::Create}) {
    EXPECT_THROW(guard.folder(target, use), exceptions::DownloadException);
  }
  EXPECT_EQ(refusalOf(guard, target), message);
}

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count - 1; // the listing's own
}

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
      {project() + "/res/.", false},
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

// Each target is walked three ways: the check, the deepest existing folder and the folder made for it. All three
// follow links where the system follows them and apply ".." to the folder the link led to. What counts is where
// the target ends: its way may leave the project and come back, by ".." or by a link.
TEST_F(TargetGuardTest, oneWalkFollowsLinksAsTheSystemDoes) {
  const fs::path res = dir_ / "project" / "res";
  fs::create_directories(res / "deep");
  std::ofstream(res / "plain") << "a file";
  fs::create_directory_symlink("res", dir_ / "project" / "inner");
  fs::create_directory_symlink("res/deep", dir_ / "project" / "l");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "out");
  fs::create_directory_symlink("..", dir_ / "project" / "up");
  // A relative link may pass above the project too, as long as it ends inside.
  fs::create_directory_symlink("../project/res", dir_ / "project" / "back");
  fs::create_directory_symlink("../outside", dir_ / "project" / "side");
  // An absolute link back into the project, spelled through a linked folder: equal as folders, not as text.
  fs::create_directory_symlink(dir_, dir_ / "logical");
  fs::create_directory_symlink(dir_ / "logical" / "project" / "res", dir_ / "project" / "abs");
  fs::create_directory_symlink(dir_ / "outside" / ".." / "project" / "res", dir_ / "project" / "through");
  fs::create_directory_symlink("res/new", dir_ / "project" / "dangling");
  fs::create_directory_symlink("loop2", dir_ / "project" / "loop1");
  fs::create_directory_symlink("loop1", dir_ / "project" / "loop2");
  const fs::path root = dir_ / "project";
  enum class Outcome { Opened, Outside, Failed };
  struct Row {
    std::string target; // below the project
    bool allowed;       // by the check: a part that is no folder fails only when the file is made
    Outcome created;    // by check and by Create
    fs::path folder;    // where Create opens it; for a failure, the cause
    fs::path deepest;   // where Deepest stops
  };
  const Row rows[] = {
      {"inner/x.json", true, Outcome::Opened, res, res},
      {"l/../x.json", true, Outcome::Opened, res, res},
      {"l/../../x.json", true, Outcome::Opened, root, root},
      {"l/./../deep/x.json", true, Outcome::Opened, res / "deep", res / "deep"},
      {"abs/x.json", true, Outcome::Opened, res, res},
      {"abs/deep/../x.json", true, Outcome::Opened, res, res},
      {"through/x.json", true, Outcome::Opened, res, res},
      {"back/deep/x.json", true, Outcome::Opened, res / "deep", res / "deep"},
      {"res\\deep\\x.json", true, Outcome::Opened, res / "deep", res / "deep"},
      {"dangling/x.json", true, Outcome::Opened, res / "new", res},
      {"out/x.json", false, Outcome::Outside, {}, root},
      {"inner/../../outside/x.json", false, Outcome::Outside, {}, root},
      {"up/project/x.json", true, Outcome::Opened, root, root},
      {"../project/res/x.json", true, Outcome::Opened, res, res},
      {"res/../../project/inner/../res/deep/x.json", true, Outcome::Opened, res / "deep", res / "deep"},
      {"side/../project/res/x.json", true, Outcome::Opened, res, res},
      {"out/../project/x.json", true, Outcome::Opened, root, root},
      {"../project/made/x.json", true, Outcome::Opened, root / "made", root},
      {"up/outside/x.json", false, Outcome::Outside, {}, root},
      {"../outside/new/x.json", false, Outcome::Outside, {}, root},
      {"../outside/new/../../project/x.json", false, Outcome::Outside, {}, root},
      {"side/new/../../project/x.json", false, Outcome::Outside, {}, root},
      {"side/x.json", false, Outcome::Outside, {}, root},
      {"l/../../../x.json", false, Outcome::Outside, {}, root},
      {"res\\..\\..\\x.json", false, Outcome::Outside, {}, root},
      {"loop1/x.json", false, Outcome::Failed, "Too many levels of symbolic links", root},
      {"res/plain/x.json", true, Outcome::Failed, "Not a directory", res},
  };
  const TargetGuard guard({project()});
  for (const Row &row : rows) {
    const std::string target = project() + "/" + row.target;
    SCOPED_TRACE(target);
    EXPECT_EQ(heldPath(guard.folder(target, TargetGuard::FolderUse::Deepest)), row.deepest.string());
    try {
      guard.check(target);
      const TargetGuard::Folder folder = guard.folder(target, TargetGuard::FolderUse::Create);
      EXPECT_EQ(row.created, Outcome::Opened);
      EXPECT_EQ(heldPath(folder), row.folder.string());
    } catch (const exceptions::DownloadException &e) {
      EXPECT_EQ(row.created, Outcome::Outside);
      EXPECT_EQ(*testing_support::messageText(e.message()), "The target file `" + target + std::string(kOutside) +
                                                                "\nIt may write inside the working directory `" +
                                                                project() + "`.");
    } catch (const platform::io::MpIOException &e) {
      EXPECT_EQ(row.created, Outcome::Failed) << *testing_support::messageText(e.message());
      EXPECT_EQ(*testing_support::messageText(e.message()), "Cannot open file " + target + ".");
      EXPECT_EQ(testing_support::causeText(e.cause()), row.folder.string());
    }
    EXPECT_EQ(guard.allows(target), row.allowed);
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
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
    EXPECT_THROW(guard.folder(target, TargetGuard::FolderUse::Create), exceptions::DownloadException);
  }
  EXPECT_TRUE(guard.allows(project() + "/new/../res/x.json"));
  EXPECT_FALSE(guard.allows(project() + "/new/../../x.json"));
  // A check makes no folder.
  EXPECT_FALSE(fs::exists(dir_ / "project" / "new"));
}

TEST_F(TargetGuardTest, aLinkAtTheTargetItselfIsNotFollowed) {
  fs::create_symlink(dir_ / "outside" / "victim.txt", dir_ / "project" / "res" / "strings.xml");
  const TargetGuard guard({project()});
  EXPECT_TRUE(guard.allows(project() + "/res/strings.xml"));
}

TEST_F(TargetGuardTest, theDownloadFolderIsTheRootOfWhatItHoldsLinkOrNot) {
  // The user chose "linked", which leads out of the project: what lies under it by text is walked from where it
  // leads, and may not climb out of it.
  fs::create_directories(dir_ / "outside" / "sub");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "linked");
  const TargetGuard guard({project(), project() + "/linked"});
  EXPECT_EQ(heldPath(guard.folder(project() + "/linked/sub/x.json", TargetGuard::FolderUse::Create)),
            (dir_ / "outside" / "sub").string());
  EXPECT_FALSE(guard.allows(project() + "/linked/../../x.json"));
  EXPECT_FALSE(guard.allows(project() + "/linked/sub/../../x.json"));
  EXPECT_TRUE(guard.allows(project() + "/res/x.json"));
  EXPECT_FALSE(guard.allows((dir_ / "x.json").string()));
}

// The working directory and the download folder are both allowed, wherever the download folder lies and
// whichever the target's text begins with: what counts is the folder the target ends in.
TEST_F(TargetGuardTest, aTargetMayEndInEitherAllowedFolderByAnyWayThatExists) {
  fs::create_directories(dir_ / "ext" / "b");
  fs::create_directories(dir_ / "project" / "out");
  fs::create_directory_symlink("../res", dir_ / "project" / "out" / "common");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "out" / "away");
  const std::string ext = (dir_ / "ext").string();
  const std::string out = project() + "/out";
  struct Row {
    std::string downloadFolder;
    std::string target;
    fs::path folder; // where Create opens it; empty when refused
  };
  const Row rows[] = {
      {out, out + "/common/x.json", dir_ / "project" / "res"},
      {out, out + "/../res/x.json", dir_ / "project" / "res"},
      {out, out + "/sub/../../out/sub/x.json", dir_ / "project" / "out" / "sub"},
      {out, out + "/../x.json", dir_ / "project"},
      {out, out + "/away/x.json", {}},
      {out, out + "/../../outside/x.json", {}},
      {ext, ext + "/../ext/b/x.json", dir_ / "ext" / "b"},
      {ext, ext + "/../project/res/x.json", dir_ / "project" / "res"},
      {ext, project() + "/../ext/new/x.json", dir_ / "ext" / "new"},
      {ext, ext + "/../x.json", {}},
      {ext, ext + "/b/../../outside/x.json", {}},
      {ext, ext + "/../missing/../ext/x.json", {}},
      {ext, (dir_ / "outside" / "x.json").string(), {}},
      {ext, "/x.json", {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    const TargetGuard guard({project(), row.downloadFolder});
    EXPECT_EQ(guard.allows(row.target), !row.folder.empty());
    if (row.folder.empty()) {
      EXPECT_THROW(guard.folder(row.target, TargetGuard::FolderUse::Create), exceptions::DownloadException);
    } else {
      EXPECT_EQ(heldPath(guard.folder(row.target, TargetGuard::FolderUse::Create)), row.folder.string());
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
}

TEST_F(TargetGuardTest, checkNamesTheTargetInItsFailure) {
  const TargetGuard guard({project()});
  const std::string target = project() + "/../../x.json";
  EXPECT_EQ(refusalOf(guard, target), "The target file `" + target + std::string(kOutside) +
                                          "\nIt may write inside the working directory `" + project() + "`.");
  EXPECT_NO_THROW(guard.check(project() + "/res/x.json"));
}

TEST_F(TargetGuardTest, refusesATargetHoldingAControlByte) {
  // Each looks inside the project as a whole text; the system would stop at the NUL and act beside it. The
  // message holds the target as it came but for its line breaks and tabs, which would split the message: the
  // printer escapes the rest on its way to the terminal.
  const TargetGuard guard({project()});
  const std::string nul(1, '\0');
  const std::string rows[] = {
      project() + "/../ESC" + nul + "/../project/x.json",
      project() + "/res/x" + nul,
      project() + "/res/line\nbreak.json",
      project() + "/res/\x1b[31mred.json",
      project() + "/res/\x1f.json",
  };
  for (const std::string &target : rows) {
    SCOPED_TRACE(target);
    std::string shown = target;
    if (const auto at = shown.find('\n'); at != std::string::npos) {
      shown.replace(at, 1, "\\u000a");
    }
    expectRefusedEverywhere(guard, target, "The target file `" + shown + std::string(kControl));
  }
  EXPECT_FALSE(fs::exists(dir_ / "ESC"));
  // Blanks, DEL and bytes beyond ASCII are ordinary name characters.
  EXPECT_TRUE(guard.allows(project() + "/res/a b \x7f \xc3\xa9.json"));
}

// A target whose last part is no file name is not a way out: it is said to name a folder, and nothing is made.
TEST_F(TargetGuardTest, aTargetThatNamesAFolderIsSaidToNameOne) {
  const TargetGuard guard({project()});
  const std::string rows[] = {project() + "/res/.",
                              project() + "/res/..",
                              project() + "/res/",
                              project() + "/new/..",
                              project() + "\\res\\.",
                              "res/..",
                              "."};
  for (const std::string &target : rows) {
    SCOPED_TRACE(target);
    expectRefusedEverywhere(guard, target,
                            "The target file `" + target + "` names a folder, not a file. Nothing was written to it.");
  }
  EXPECT_FALSE(fs::exists(dir_ / "project" / "new"));
}

// The refusal of a target outside names the folders the download may write to, the working directory first, each
// on the same line as the message's own names are: tabs and line feeds written out. A download folder that is the
// working directory by its text is not named twice.
TEST_F(TargetGuardTest, theRefusalOfATargetOutsideNamesTheAllowedFolders) {
  fs::create_directories(dir_ / "project" / "t\tx");
  const std::string tabbed = project() + "/t\tx";
  struct Row {
    std::vector<std::string> roots;
    std::string folders;
  };
  const Row rows[] = {
      {{project()}, "the working directory `" + project() + "`"},
      {{project(), tabbed},
       "the working directory `" + project() + "` and the download folder `" + project() + "/t\\u0009x`"},
      {{project(), (dir_ / "outside").string()},
       "the working directory `" + project() + "` and the download folder `" + (dir_ / "outside").string() + "`"},
      // A download folder spelled as the working directory is that folder, named once.
      {{project(), project() + "/./"}, "the working directory `" + project() + "`"},
      {{".", "."}, "the working directory `.`"},
      // The same folder by another way is still named as given.
      {{project(), project() + "/t\tx/.."},
       "the working directory `" + project() + "` and the download folder `" + project() + "/t\\u0009x/..`"},
  };
  const std::string target = project() + "/../x.json";
  for (const Row &row : rows) {
    SCOPED_TRACE(row.folders);
    const TargetGuard guard(row.roots);
    EXPECT_EQ(refusalOf(guard, target),
              "The target file `" + target + std::string(kOutside) + "\nIt may write inside " + row.folders + ".");
  }
}

// Control bytes are refused in the names a target is built from below the allowed folder that holds it by text,
// not in that folder's own name, which is the user's.
TEST_F(TargetGuardTest, aControlByteInTheAllowedFolderItselfIsTheUsers) {
  fs::create_directories(dir_ / "project" / "t\tx");
  const std::string tabbed = project() + "/t\tx";
  const TargetGuard guard({project(), tabbed});
  struct Row {
    std::string target;
    bool allowed;
  };
  const Row rows[] = {
      {tabbed + "/x.json", true},
      {tabbed + "/de/x.json", true},
      {tabbed + "//./de/x.json", true},
      {tabbed + "/d\te/x.json", false},
      {tabbed + "/de/x\t.json", false},
      {tabbed + "y/x.json", false},
      {project() + "/\x1b[31m/x.json", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(guard.allows(row.target), row.allowed);
    if (row.allowed) {
      EXPECT_EQ(heldPath(guard.folder(row.target, TargetGuard::FolderUse::Create)),
                fs::path(row.target).parent_path().lexically_normal().string());
    } else {
      EXPECT_EQ(refusalOf(guard, row.target),
                "The target file `" + platform::inlineName(row.target) + std::string(kControl));
    }
  }
  // The same for a working directory named with a tab, given relative to the current directory.
  const fs::path previous = fs::current_path();
  fs::current_path(project());
  const TargetGuard relative({"t\tx"});
  const bool inside = relative.allows("t\tx/de/x.json");
  const bool refused = !relative.allows("t\tx/d\te/x.json");
  fs::current_path(previous);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(refused);
}

// The working directory is the folder the process stands in, held from the start. A removed one holds nothing: a
// relative target fails where the system fails it, and no text of the root stands in for it.
TEST_F(TargetGuardTest, aRemovedWorkingDirectoryHoldsNothing) {
  fs::create_directories(dir_ / "gone");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_ / "gone");
  fs::remove(dir_ / "gone");
  const std::string fromRoot = (dir_ / "escaped").relative_path().string() + "/x.json";
  const std::string up = "../../../../../../../../../../../../";
  std::vector<std::string> outcomes;
  const auto outcome = [&](const TargetGuard &guard, const std::string &target, TargetGuard::FolderUse use) {
    try {
      guard.folder(target, use);
      return std::string("opened");
    } catch (const exceptions::DownloadException &e) {
      return *testing_support::messageText(e.message());
    } catch (const platform::io::MpIOException &e) {
      return *testing_support::messageText(e.message()) + " " + testing_support::causeText(e.cause()).value_or("");
    }
  };
  {
    const TargetGuard guard({"."});
    outcomes.push_back(outcome(guard, fromRoot, TargetGuard::FolderUse::Create));
    outcomes.push_back(outcome(guard, up + fromRoot, TargetGuard::FolderUse::Create));
    outcomes.push_back(std::to_string(guard.allows(up + fromRoot)));
  }
  {
    const TargetGuard guard({".", project()});
    outcomes.push_back(outcome(guard, project() + "/" + up + fromRoot, TargetGuard::FolderUse::Create));
    outcomes.push_back(outcome(guard, project() + "/res/x.json", TargetGuard::FolderUse::Create));
  }
  fs::current_path(previous);
  const std::string outside = std::string(kOutside) + "\nIt may write inside the working directory `.`";
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "Cannot open file " + fromRoot + ". No such file or directory",
                          "The target file `" + up + fromRoot + outside + ".",
                          "0",
                          "The target file `" + project() + "/" + up + fromRoot + outside +
                              " and the download folder `" + project() + "`.",
                          "opened",
                      }));
  EXPECT_FALSE(fs::exists(dir_ / "escaped"));
}

TEST_F(TargetGuardTest, aFolderIsHeldOnceWhateverTheSpellingThatReachesIt) {
  fs::create_directory_symlink("res", dir_ / "project" / "alias");
  const TargetGuard guard({project()});
  const TargetGuard::Folder first = guard.folder(project() + "/res/x.json", TargetGuard::FolderUse::Create);
  for (const std::string spelling : {"./res", "res//", "res/.", "alias", "res\\", "alias/../res"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(guard.folder(project() + "/" + spelling + "/x.json", TargetGuard::FolderUse::Create), first);
    EXPECT_EQ(guard.folder(project() + "/" + spelling + "/x.json", TargetGuard::FolderUse::Deepest), first);
  }
}

TEST_F(TargetGuardTest, aFolderOnceOpenedStaysTheFolderWrittenToUntilItIsReleased) {
  const TargetGuard guard({project()});
  const std::string target = project() + "/res/sub/x.json";
  const TargetGuard::Folder first = guard.folder(target, TargetGuard::FolderUse::Create);
  // Swapped for a link that leads out of the project.
  fs::rename(dir_ / "project" / "res" / "sub", dir_ / "project" / "res" / "moved");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "res" / "sub");
  EXPECT_EQ(heldPath(guard.folder(target, TargetGuard::FolderUse::Create)),
            (dir_ / "project" / "res" / "moved").string());
  EXPECT_NO_THROW(guard.check(target));
  // Released, it is walked again: the link is met and refused.
  guard.releaseFolders();
  EXPECT_THROW(guard.check(target), exceptions::DownloadException);
  EXPECT_THROW(guard.folder(target, TargetGuard::FolderUse::Create), exceptions::DownloadException);
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
}

TEST_F(TargetGuardTest, heldFoldersStayWithinTheirBudget) {
  // The working directory and the project are held all along, within the budget.
  constexpr std::size_t kBudget = 9;
  const std::size_t before = openDescriptors();
  {
    const TargetGuard guard({project()}, kBudget);
    // A folder in use all along is held all along: those used longest ago are closed first.
    const std::string keep = project() + "/keep/x.json";
    const std::weak_ptr<const platform::io::UniqueFd> kept = guard.folder(keep, TargetGuard::FolderUse::Create);
    std::vector<TargetGuard::Folder> busy;
    for (int index = 0; index < 40; ++index) {
      EXPECT_EQ(guard.folder(keep, TargetGuard::FolderUse::Create), kept.lock());
      const std::string folder = "f" + std::to_string(index % 20);
      SCOPED_TRACE(folder);
      const TargetGuard::Folder held =
          guard.folder(project() + "/res/" + folder + "/x.json", TargetGuard::FolderUse::Create);
      EXPECT_EQ(heldPath(held), (dir_ / "project" / "res" / folder).string());
      // The folders of files still being written stay open beside the budget; the rest of it holds.
      if (index % 10 == 0) {
        busy.push_back(held);
      }
      EXPECT_LE(openDescriptors(), before + kBudget + busy.size());
    }
    busy.clear();
    EXPECT_LE(openDescriptors(), before + kBudget);
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(TargetGuardTest, runningOutOfDescriptorsClosesTheHeldFoldersAndWalksAgain) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Room for ten more descriptors, far fewer than the guard would hold.
  rlimit low = saved;
  low.rlim_cur = openDescriptors() + 10;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<std::string> failures;
  {
    const TargetGuard guard({project()}, 1000);
    for (int index = 0; index < 30; ++index) {
      const std::string target = project() + "/res/f" + std::to_string(index) + "/x.json";
      try {
        guard.check(target);
        if (heldPath(guard.folder(target, TargetGuard::FolderUse::Create)) !=
            (dir_ / "project" / "res" / ("f" + std::to_string(index))).string()) {
          failures.push_back(target + ": another folder");
        }
      } catch (const std::exception &e) {
        failures.push_back(target + ": " + e.what());
      }
    }
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(failures, std::vector<std::string>{});
}

// Answers are kept only for walks made of held folders alone: one that met a missing folder or read the disk
// is walked again, so what appears on the disk later counts.
TEST_F(TargetGuardTest, onlyWalksMadeOfHeldFoldersAreAnsweredFromMemory) {
  const TargetGuard guard({project()});
  const std::string first = project() + "/new/x.json";
  const std::string second = project() + "/new/y.json";
  EXPECT_EQ(heldPath(guard.folder(first, TargetGuard::FolderUse::Deepest)), project());
  const TargetGuard::Folder made = guard.folder(first, TargetGuard::FolderUse::Create);
  EXPECT_EQ(heldPath(made), project() + "/new");
  EXPECT_EQ(guard.folder(second, TargetGuard::FolderUse::Deepest), made);
  EXPECT_EQ(guard.folder(second, TargetGuard::FolderUse::Create), made);

  // A missing folder is looked for again at every check: a link planted there later is followed, and refused.
  const std::string planted = project() + "/later/x.json";
  EXPECT_TRUE(guard.allows(planted));
  fs::create_directory_symlink(dir_ / "outside", dir_ / "project" / "later");
  EXPECT_FALSE(guard.allows(planted));
  EXPECT_FALSE(guard.allows(project() + "/later/y.json"));

  // Letting the folders go forgets the answers: the folder is walked to again.
  guard.releaseFolders();
  EXPECT_NE(guard.folder(second, TargetGuard::FolderUse::Create), made);
  EXPECT_EQ(heldPath(guard.folder(second, TargetGuard::FolderUse::Create)), project() + "/new");
}

} // namespace target_guard_test
} // namespace cli::commands::impl::download
