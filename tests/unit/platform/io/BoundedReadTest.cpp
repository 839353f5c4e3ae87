/*
 * Tests readAtMost, which returns a source's whole content when it fits the limit and nullopt when
 * the source holds more. Sources are temporary files, /dev/zero and a pipe fed by another thread.
 * The file also checks byteCountText, which formats a count in its largest whole unit.
 */
#include "cli/platform/io/BoundedRead.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace cli::platform::io {
namespace bounded_read_test {

TEST(BoundedRead, readsUpToTheLimitAndNoMore) {
  struct Row {
    const char *name;
    std::string content;
    std::uint64_t limit;
    std::optional<std::string> expected;
  };
  const std::string large(10'000, 'x');
  // Each limit is either the content's exact size, which succeeds, or one byte less, which gives
  // nullopt. "nothing allowed" shows that a zero limit fails as soon as any byte is there.
  const Row rows[] = {
      {"empty", "", 0, ""},
      {"exactly at the limit", "abc", 3, "abc"},
      {"one byte over", "abcd", 3, std::nullopt},
      {"several pieces at the limit", large, large.size(), large},
      {"several pieces, one byte over", large, large.size() - 1, std::nullopt},
      {"nothing allowed", "a", 0, std::nullopt},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const FileHandle file(::tmpfile());
    ASSERT_NE(file, nullptr);
    std::fwrite(row.content.data(), 1, row.content.size(), file.get());
    // fwrite leaves the position at the end; without the rewind, the read would see no content.
    std::rewind(file.get());
    EXPECT_EQ(readAtMost(file.get(), row.limit), row.expected);
  }
}

TEST(BoundedRead, anEndlessSourceStopsAtTheLimit) {
  const FileHandle zeros(std::fopen("/dev/zero", "rb"));
  ASSERT_NE(zeros, nullptr);
  // /dev/zero never reaches its end, so this returning at all shows the read stops once the limit
  // is passed.
  EXPECT_EQ(readAtMost(zeros.get(), 100'000), std::nullopt);
}

TEST(BoundedRead, aPipeIsReadToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string content(70'000, 'p');
  // Writing from a separate thread lets the reader drain the pipe while it fills, so the writer
  // cannot stay blocked on a full pipe.
  std::thread writer([&] {
    // Written in small pieces, so reads see short counts before the end.
    for (std::size_t at = 0; at < content.size(); at += 1000) {
      ASSERT_EQ(::write(ends[1], content.data() + at, 1000), 1000);
    }
    ::close(ends[1]);
  });
  // The FileHandle now owns ends[0] and closes it.
  const FileHandle reader(::fdopen(ends[0], "rb"));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readAtMost(reader.get(), content.size()), content);
  // The join comes after the read, because the writer finishes only once the reader has drained
  // the pipe.
  writer.join();
}

TEST(BoundedRead, byteCountsAreWrittenInTheirLargestWholeUnit) {
  EXPECT_EQ(byteCountText(std::uint64_t{16} << 20), "16 MiB");
  EXPECT_EQ(byteCountText(4096), "4 KiB");
  // 1536 KiB is not a whole number of MiB, so it stays in KiB.
  EXPECT_EQ(byteCountText(1536 * 1024), "1536 KiB");
  EXPECT_EQ(byteCountText(100), "100 bytes");
  EXPECT_EQ(byteCountText(1), "1 byte");
  // Zero takes the plural; only 1 takes "byte".
  EXPECT_EQ(byteCountText(0), "0 bytes");
}

} // namespace bounded_read_test
} // namespace cli::platform::io
