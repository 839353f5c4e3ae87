#include "cli/commands/impl/download/HeldFolders.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands::impl::download {
namespace held_folders_test {
namespace fs = std::filesystem;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

class HeldFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-held-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char *name : {"a", "b", "c", "d"}) {
      fs::create_directory(dir_ / name);
    }
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }

  // Opens and holds the folder `name` of the test's folder, as a walk's step from nowhere by its whole path.
  // The folder returned is open for as long as the caller keeps it.
  HeldFolders::Held hold(HeldFolders &held, HeldFolders::WalkContext &walk, const std::string &name) {
    int error = 0;
    const std::string path = (dir_ / name).string();
    const std::optional<HeldFolders::Held> opened = held.open(walk, AT_FDCWD, path.c_str(), kFolderFlags, error);
    EXPECT_TRUE(opened) << name << ": " << error;
    held.remember(stepTo(name), *opened);
    return *opened;
  }
  HeldFolders::Step stepTo(const std::string &name) const { return {{}, (dir_ / name).string()}; }

  // The names still held, found in the order given.
  std::vector<std::string> stillHeld(HeldFolders &held, const std::vector<std::string> &names) const {
    std::vector<std::string> found;
    for (const std::string &name : names) {
      HeldFolders::WalkContext walk;
      if (held.find(walk, stepTo(name))) {
        found.push_back(name);
      }
    }
    return found;
  }

  fs::path dir_;
};

TEST_F(HeldFoldersTest, theFolderUsedLongestAgoIsLetGoFirst) {
  HeldFolders held(3);
  HeldFolders::WalkContext walk;
  hold(held, walk, "a");
  hold(held, walk, "b");
  hold(held, walk, "c");
  EXPECT_TRUE(walk.diskTouched);
  EXPECT_EQ(held.openCount(), 3U);
  // "a" used again: "b" is now the one used longest ago.
  HeldFolders::WalkContext reuse;
  ASSERT_TRUE(held.find(reuse, stepTo("a")));
  EXPECT_FALSE(reuse.diskTouched);
  hold(held, walk, "d");
  EXPECT_EQ(held.openCount(), 3U);
  HeldFolders::WalkContext look;
  EXPECT_FALSE(held.find(look, stepTo("b")));
  EXPECT_TRUE(held.find(look, stepTo("c")));
  EXPECT_TRUE(held.find(look, stepTo("a")));
  EXPECT_TRUE(held.find(look, stepTo("d")));
}

TEST_F(HeldFoldersTest, aFolderACallerStillUsesStaysOpenAndCounts) {
  HeldFolders held(2);
  HeldFolders::WalkContext walk;
  HeldFolders::Folder inUse = hold(held, walk, "a").folder;
  hold(held, walk, "b");
  // Full: "a" and "b" are let go, and "a" stays open with its caller, leaving room for one folder held here.
  hold(held, walk, "c");
  EXPECT_EQ(stillHeld(held, {"a", "b", "c"}), std::vector<std::string>{"c"});
  EXPECT_EQ(held.openCount(), 2U);
  hold(held, walk, "d");
  EXPECT_EQ(stillHeld(held, {"a", "b", "c", "d"}), std::vector<std::string>{"d"});
  inUse.reset();
  EXPECT_EQ(held.openCount(), 1U);
  held.release();
  EXPECT_EQ(held.openCount(), 0U);
  EXPECT_EQ(stillHeld(held, {"d"}), std::vector<std::string>{});
}

TEST_F(HeldFoldersTest, lettingAFolderGoForgetsWhatWasKnownThroughIt) {
  HeldFolders held(3);
  HeldFolders::WalkContext opening;
  const HeldFolders::Identity a = hold(held, opening, "a").identity;
  const HeldFolders::Identity b = hold(held, opening, "b").identity;
  const HeldFolders::Identity c = hold(held, opening, "c").identity;
  held.judge(a, true);
  held.judge(b, false);
  held.judge(c, true);
  // A walk that found "a" then "c" held, and nothing else.
  HeldFolders::WalkContext walk;
  ASSERT_TRUE(held.find(walk, stepTo("a")));
  const auto answered = [&](const std::string &key) {
    const std::optional<HeldFolders::Folder> folder = held.answer(key);
    return folder ? folder->get() : nullptr;
  };
  {
    const std::optional<HeldFolders::Held> found = held.find(walk, stepTo("c"));
    ASSERT_TRUE(found);
    const HeldFolders::Folder &folder = found->folder;
    held.keepAnswer("c/", walk, folder);
    // A walk that touched the disk is not kept.
    held.keepAnswer("d/", opening, folder);
    EXPECT_EQ(answered("c/"), folder.get());
  }
  EXPECT_EQ(answered("d/"), nullptr);

  // Answering counts the folders the walk went through as used: "b", used since, is let go, not them.
  HeldFolders::WalkContext other;
  ASSERT_TRUE(held.find(other, stepTo("b")));
  answered("c/");
  HeldFolders::WalkContext later;
  hold(held, later, "d");
  EXPECT_EQ(stillHeld(held, {"a", "b", "c", "d"}), (std::vector<std::string>{"a", "c", "d"}));
  // Its judgement goes with it; the answers, which might have led through it, go too.
  EXPECT_EQ(held.judged(b), std::nullopt);
  EXPECT_EQ(held.judged(a), true);
  EXPECT_EQ(held.judged(c), true);
  EXPECT_EQ(answered("c/"), nullptr);

  held.release();
  EXPECT_EQ(held.judged(a), std::nullopt);
  EXPECT_EQ(held.judged(c), std::nullopt);
  EXPECT_EQ(stillHeld(held, {"a", "c", "d"}), std::vector<std::string>{});
}

} // namespace held_folders_test
} // namespace cli::commands::impl::download
