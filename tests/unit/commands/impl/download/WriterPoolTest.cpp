#include "cli/commands/impl/download/WriterPool.hpp"

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cli::commands::impl::download {
namespace writer_pool_test {
namespace fs = std::filesystem;

platform::io::SafeFileWriter::Producer textOf(std::string text) {
  return [text = std::move(text)](const platform::io::SafeFileWriter::Append &append) { append(text); };
}

// Small enough that the tests reach every limit with a few KiB.
constexpr WriterPool::Limits kSmall{8, 4096, 1 << 30};

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WriterPoolTest : public ::testing::TestWithParam<unsigned> {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-pool-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string target(int index) const { return (dir_ / ("file-" + std::to_string(index) + ".txt")).string(); }

  fs::path dir_;
};

TEST_P(WriterPoolTest, writesEveryFileWithItsContent) {
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), kSmall);
  for (int index = 0; index < 300; ++index) {
    std::string content = "content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x');
    const std::size_t size = content.size();
    pool.submit(target(index), size, textOf(std::move(content)));
  }
  pool.finish();
  for (int index = 0; index < 300; ++index) {
    EXPECT_EQ(readFile(target(index)),
              "content " + std::to_string(index) + std::string(static_cast<std::size_t>(index), 'x'));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 300);
}

TEST_P(WriterPoolTest, theFirstFailureInOrderIsReportedAndThePoolStaysFailed) {
  // A file where a folder is needed: the first blocks target 150, the second target 160.
  std::ofstream(dir_ / "blocker-1") << "a file";
  std::ofstream(dir_ / "blocker-2") << "a file";
  const std::string firstBlocked = (dir_ / "blocker-1" / "a.txt").string();
  const std::string laterBlocked = (dir_ / "blocker-2" / "b.txt").string();
  // Target 170's folder is made only when its turn comes, not when it is queued.
  const std::string laterFolder = (dir_ / "later" / "c.txt").string();
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), kSmall);
  const auto expectTheFirstFailure = [&](const auto &call) {
    try {
      call();
      ADD_FAILURE() << "no failure was reported";
    } catch (const platform::io::MpIOException &error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file " + firstBlocked + ".");
      EXPECT_EQ(testing_support::causeText(error.cause()), "Not a directory");
    }
  };
  expectTheFirstFailure([&] {
    for (int index = 0; index < 400; ++index) {
      pool.submit(index == 150   ? firstBlocked
                  : index == 160 ? laterBlocked
                  : index == 170 ? laterFolder
                                 : target(index),
                  7, textOf("content"));
    }
    pool.finish();
  });
  // Once failed, always failed: nothing more is written.
  expectTheFirstFailure([&] { pool.submit(target(500), 7, textOf("content")); });
  expectTheFirstFailure([&] { pool.finish(); });
  std::size_t entries = 0;
  for (const auto &entry : fs::recursive_directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".parlento-"), std::string::npos) << entry.path();
    ++entries;
  }
  // The files before the failed one and the two blockers; nothing after it.
  EXPECT_EQ(entries, 152U);
  for (int index = 0; index < 150; ++index) {
    EXPECT_EQ(readFile(target(index)), "content") << index;
  }
}

TEST_P(WriterPoolTest, aTargetWrittenSeveralTimesKeepsTheLastContent) {
  // The same file under several spellings of its folder.
  const std::string spellings[] = {"/", "//", "/./", "/sub/../"};
  fs::create_directory(dir_ / "sub");
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), kSmall);
  for (int round = 0; round < 50; ++round) {
    // Earlier contents are longer, so they take longer to write.
    const std::string name = "file-" + std::to_string(round % 3) + ".txt";
    std::string content = std::string(static_cast<std::size_t>(50 - round) * 1000, 'a') + std::to_string(round);
    const std::size_t size = content.size();
    pool.submit(dir_.string() + spellings[round % 4] + name, size, textOf(std::move(content)));
  }
  pool.finish();
  for (int index = 0; index < 3; ++index) {
    const int last = 49 - (49 - index) % 3; // the last round that wrote this target
    EXPECT_EQ(readFile(target(index)),
              std::string(static_cast<std::size_t>(50 - last) * 1000, 'a') + std::to_string(last));
  }
}

// Where each file went is told by the folder the write used, so every spelling of one file (links, "." and "..",
// a folder the run made) gives one place, and another file another.
TEST_P(WriterPoolTest, eachFileIsPlacedWhereItsWriteWentWhateverItsSpelling) {
  fs::create_directory(dir_ / "sub");
  fs::create_directory_symlink("sub", dir_ / "alias");
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), kSmall);
  struct Row {
    std::string target;
    int file;
  };
  const std::string base = dir_.string();
  const Row rows[] = {
      {base + "/sub/a.txt", 0}, {base + "/./sub//a.txt", 0}, {base + "/alias/a.txt", 0},       {base + "/sub/b.txt", 1},
      {base + "/a.txt", 2},     {base + "/made/a.txt", 3},   {base + "/sub/../made/a.txt", 3},
  };
  for (const Row &row : rows) {
    pool.submit(row.target, 1, textOf("x"));
  }
  pool.finish();
  const std::vector<WriterPool::Placed> placed = pool.takePlaced();
  ASSERT_EQ(placed.size(), std::size(rows));
  for (std::size_t index = 0; index < placed.size(); ++index) {
    SCOPED_TRACE(rows[index].target);
    EXPECT_EQ(placed[index].target, rows[index].target);
    for (std::size_t other = 0; other < index; ++other) {
      EXPECT_EQ(placed[index].place == placed[other].place, rows[index].file == rows[other].file) << rows[other].target;
    }
  }
}

// The sizes of the files started and not yet in place stay within the limit, counted from the moment each file
// starts: while the first file is held up, the files that fit are written, and no file beyond them starts. A
// file larger than the limit still goes in when its turn comes.
TEST_P(WriterPoolTest, filesWrittenAheadStayWithinTheStagedBytes) {
  if (GetParam() == 0) {
    GTEST_SKIP() << "written at once: nothing is ahead of anything";
  }
  const TargetGuard guard({dir_.string()});
  // 4 KiB: the first file and the three after it, of 1 KiB each.
  WriterPool pool(guard, GetParam(), kSmall);
  std::mutex mutex;
  std::condition_variable progressed;
  int written = 0;
  int startedEarly = 0;
  const std::string piece(1024, 'p');
  pool.submit(target(0), piece.size(), [&](const platform::io::SafeFileWriter::Append &append) {
    // Held up until the files that fit beside it are written; any other file may only start after it is in
    // place.
    std::unique_lock lock(mutex);
    progressed.wait(lock, [&] { return written >= 3; });
    append(piece);
  });
  for (int index = 1; index <= 30; ++index) {
    const std::size_t size = index == 20 ? 3 * kSmall.stagedBytes : piece.size();
    pool.submit(target(index), size, [&, index, size](const platform::io::SafeFileWriter::Append &append) {
      {
        std::lock_guard lock(mutex);
        startedEarly += index > 3 && !fs::exists(target(0));
      }
      append(std::string(size, 'p'));
      std::lock_guard lock(mutex);
      ++written;
      progressed.notify_all();
    });
  }
  pool.finish();
  EXPECT_EQ(startedEarly, 0);
  EXPECT_EQ(written, 30);
  EXPECT_EQ(readFile(target(0)), piece);
  EXPECT_EQ(fs::file_size(target(20)), 3 * kSmall.stagedBytes);
}

// The bytes of every file submitted together stay within the budget: the file that would pass it is refused,
// and nothing of it is written; the files before it are.
TEST_P(WriterPoolTest, aFileThatWouldPassTheBudgetIsRefused) {
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), WriterPool::Limits{8, 4096, 10});
  pool.submit(target(0), 4, textOf("1234"));
  pool.submit(target(1), 6, textOf("123456"));
  EXPECT_THROW(pool.submit(target(2), 1, textOf("1")), WriterPool::OverBudget);
  pool.finish();
  EXPECT_EQ(readFile(target(0)), "1234");
  EXPECT_EQ(readFile(target(1)), "123456");
  EXPECT_FALSE(fs::exists(target(2)));
}

// What stands beside the file that fails while a writer thread stages it.
enum class Beside {
  // Nothing: the only file of the run, or a window of one file.
  Nothing,
  // A later file, written ahead of its turn before the failure is handled.
  LaterFile,
  // An earlier file, not yet in place when the failure happens.
  EarlierFile,
};

struct RetryRow {
  const char *name;
  // The cause of each try's failure, in order; the tries past the last succeed.
  std::vector<int> causes;
  int files;
  int failing;
  std::size_t window;
  Beside beside;
  // With writer threads: the tries made and the cause reported, 0 for none (a run that writes each file at once
  // tries once and reports the first cause).
  int tries;
  int reported;
};

// A file whose content fails. Writer threads stage it again, alone, only when the failure is a lack that other
// files held beside it and have given back since; any other failure, or one with nothing beside it, ends the
// writing as a run that writes each file at once ends, though a second try would succeed. A file is tried again
// once at most, and the failure of that try is the one reported.
TEST_P(WriterPoolTest, onlyAFailureThatFilesWrittenAheadCanCauseIsTriedAgain) {
  const RetryRow rows[] = {
      {"EIO beside a later file", {EIO}, 40, 20, 8, Beside::LaterFile, 1, EIO},
      {"ENOSPC beside a later file", {ENOSPC}, 40, 20, 8, Beside::LaterFile, 2, 0},
      {"EDQUOT beside a later file", {EDQUOT}, 40, 20, 8, Beside::LaterFile, 2, 0},
      {"EMFILE beside a later file", {EMFILE}, 40, 20, 8, Beside::LaterFile, 2, 0},
      {"ENOSPC beside an earlier file", {ENOSPC}, 2, 1, 8, Beside::EarlierFile, 2, 0},
      {"ENOSPC of the only file", {ENOSPC}, 1, 0, 8, Beside::Nothing, 1, ENOSPC},
      {"EDQUOT of the only file", {EDQUOT}, 1, 0, 8, Beside::Nothing, 1, EDQUOT},
      {"ENOSPC with a window of one file", {ENOSPC}, 40, 20, 1, Beside::Nothing, 1, ENOSPC},
      {"ENOSPC, then EDQUOT on the second try", {ENOSPC, EDQUOT}, 40, 20, 8, Beside::LaterFile, 2, EDQUOT},
      {"ENOSPC on every try", {ENOSPC, ENOSPC, ENOSPC}, 40, 20, 8, Beside::LaterFile, 2, ENOSPC},
  };
  const bool threads = GetParam() > 0;
  int rowIndex = 0;
  for (const RetryRow &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path folder = dir_ / std::to_string(rowIndex++);
    fs::create_directory(folder);
    const auto targetIn = [&](int index) { return (folder / ("file-" + std::to_string(index) + ".txt")).string(); };
    const TargetGuard guard({dir_.string()});
    WriterPool pool(guard, GetParam(), WriterPool::Limits{row.window, kSmall.stagedBytes, kSmall.budget});
    std::mutex mutex;
    std::condition_variable changed;
    bool laterFileWritten = false;
    bool failed = false;
    // Whether the file beside the failing one was there as the row says; only writer threads write files beside
    // each other.
    bool besideAsMeant = !threads || row.beside == Beside::Nothing;
    const auto waitFor = [&](const bool &event) {
      std::unique_lock lock(mutex);
      if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return event; })) {
        besideAsMeant = true;
      }
    };
    int tries = 0;
    int reported = 0;
    try {
      for (int index = 0; index < row.files; ++index) {
        pool.check({targetIn(index)});
        pool.submit(targetIn(index), 1000, [&, index](const platform::io::SafeFileWriter::Append &append) {
          append(std::string(500, 'a'));
          if (index == row.failing && static_cast<std::size_t>(tries++) < row.causes.size()) {
            if (threads && row.beside == Beside::LaterFile && tries == 1) {
              waitFor(laterFileWritten);
            }
            {
              std::lock_guard lock(mutex);
              failed = true;
            }
            changed.notify_all();
            platform::io::throwWriteFailed(targetIn(index), row.causes[static_cast<std::size_t>(tries - 1)]);
          }
          if (threads && row.beside == Beside::EarlierFile && index == row.failing - 1) {
            waitFor(failed);
          }
          append(std::string(500, 'b'));
          if (index == row.failing + 1) {
            {
              std::lock_guard lock(mutex);
              laterFileWritten = true;
            }
            changed.notify_all();
          }
        });
      }
      pool.finish();
    } catch (const platform::io::MpIOException &error) {
      EXPECT_EQ(*testing_support::messageText(error.message()),
                "Exception occurred while writing file " + targetIn(row.failing) + ".");
      reported = error.systemError();
    }
    EXPECT_TRUE(besideAsMeant);
    EXPECT_EQ(tries, threads ? row.tries : 1);
    EXPECT_EQ(reported, threads ? row.reported : row.causes.front());
    for (int index = 0; index < row.files; ++index) {
      EXPECT_EQ(fs::exists(targetIn(index)), reported == 0 || index < row.failing) << index;
    }
    if (reported == 0) {
      EXPECT_EQ(readFile(targetIn(row.failing)), std::string(500, 'a') + std::string(500, 'b'));
    }
    std::size_t temporaries = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
      temporaries += entry.path().filename().string().find(".parlento-") != std::string::npos;
    }
    EXPECT_EQ(temporaries, 0U);
  }
}

// A check waits for its turn: the target is judged after every file submitted before it is in place, and a
// refusal ends the writing there, as a run that writes each file at once ends.
TEST_P(WriterPoolTest, aTargetIsJudgedWhenItsTurnComes) {
  const fs::path outside = dir_ / "outside";
  const fs::path project = dir_ / "project";
  fs::create_directories(outside);
  fs::create_directories(project);
  // A link to a folder outside the allowed one, replaced by the first file.
  fs::create_symlink(outside, project / "l");
  const std::string replaced = (project / "l").string();
  const std::string below = (project / "l" / "c.txt").string();
  const TargetGuard guard({project.string()});
  WriterPool pool(guard, GetParam(), kSmall);
  try {
    pool.check({replaced});
    pool.submit(replaced, 7, textOf("content"));
    pool.check({below});
    pool.submit(below, 7, textOf("content"));
    pool.finish();
    ADD_FAILURE() << "no failure was reported";
  } catch (const platform::io::MpIOException &error) {
    EXPECT_EQ(*testing_support::messageText(error.message()), "Cannot open file " + below + ".");
    EXPECT_EQ(error.systemError(), ENOTDIR);
  }
  EXPECT_EQ(readFile(replaced), "content");
  EXPECT_TRUE(fs::is_empty(outside));
}

// The descriptors of the files started and not yet in place stay within their share: three for a file being
// written, so a share of six lets the next file in order and one more be written at once.
TEST_P(WriterPoolTest, filesWrittenAheadStayWithinTheirDescriptors) {
  if (GetParam() == 0) {
    GTEST_SKIP() << "written at once: nothing is ahead of anything";
  }
  const TargetGuard guard({dir_.string()});
  WriterPool pool(guard, GetParam(), WriterPool::Limits{64, 1 << 20, 1 << 30, 6});
  std::mutex mutex;
  std::condition_variable changed;
  int writing = 0;
  int most = 0;
  for (int index = 0; index < 40; ++index) {
    pool.submit(target(index), 1, [&](const platform::io::SafeFileWriter::Append &append) {
      std::unique_lock lock(mutex);
      most = std::max(most, ++writing);
      changed.notify_all();
      // Each file waits a moment for others to start beside it: a third one would pass the share.
      changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return writing > 2; });
      lock.unlock();
      append("x");
      lock.lock();
      --writing;
    });
  }
  pool.finish();
  EXPECT_LE(most, 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 40);
}

INSTANTIATE_TEST_SUITE_P(Threads, WriterPoolTest, ::testing::Values(0u, 4u));

} // namespace writer_pool_test
} // namespace cli::commands::impl::download
