/*
 * Tests TmpFileReader against bundles, which are a big-endian 32-bit version followed by frames of
 * big-endian length, big-endian id and zlib data. Bundles come from TmpFileWriter or are assembled
 * byte by byte with BundleBuilder, so malformed framing can be built on purpose. Failures are
 * compared by exact exception type and text, and load, index and the incremental FrameCheck must
 * report the same failure for the same bytes. BundleLimits are a per-record and a total inflated
 * size, and the total carries across loads into one DataHolder. Guarded pages and child processes
 * show that reading stops at a bad frame or a passed limit, never in memory beyond it.
 */
#include "cli/platform/io/TmpFileReader.hpp"

#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/io/TmpFileWriter.hpp"
#include "support/MessageText.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace cli::platform::io {
namespace tmp_file_reader_test {

using helpers::DataHolder;

// Writes the most significant byte first, so 256 becomes 0, 0, 1, 0. This is the order
// readFromArray decodes.
void appendInt(Bytes &bytes, std::uint32_t value) {
  for (int shift : {24, 16, 8, 0}) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// One-shot compress into a buffer of compressBound size, trimmed to the length that compress
// reports. A failure is recorded as a test failure rather than thrown.
Bytes zlibOf(ByteView content) {
  uLongf length = compressBound(static_cast<uLong>(content.size()));
  Bytes data(length);
  EXPECT_EQ(compress(data.data(), &length, content.data(), static_cast<uLong>(content.size())), Z_OK);
  data.resize(length);
  return data;
}

// A bundle assembled by hand, so the reader is not only checked against our own writer.
struct BundleBuilder {
  // The version comes first, then each frame in the order of the calls.
  Bytes bytes;

  explicit BundleBuilder(std::uint32_t version = 1) { appendInt(bytes, version); }
  // Writes the length exactly as given, even when it does not match data.size(); the malformed
  // rows rely on this to build lengths that are negative or run past the end.
  BundleBuilder &raw(std::uint32_t length, std::int32_t id, ByteView data) {
    appendInt(bytes, length);
    appendInt(bytes, static_cast<std::uint32_t>(id));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  // A well-formed frame: its length is the size of the compressed content.
  BundleBuilder &record(std::int32_t id, ByteView content) {
    Bytes data = zlibOf(content);
    return raw(static_cast<std::uint32_t>(data.size()), id, data);
  }
  BundleBuilder &record(std::int32_t id, std::string_view text) { return record(id, asBytes(text)); }
};

// Varied bytes that depend only on the index, so the same content can be rebuilt for comparison in
// any test.
Bytes patterned(std::size_t size) {
  Bytes content(size);
  for (std::size_t index = 0; index < size; ++index) {
    content[index] = static_cast<std::uint8_t>((index * 2654435761u) >> 13);
  }
  return content;
}

TEST(TmpFileReader, roundTripsWhatTheWriterWrote) {
  struct Row {
    const char *name;
    std::vector<std::pair<std::int32_t, Bytes>> records;
    std::map<std::int32_t, Bytes> expected;
  };
  const Bytes large = patterned(1'200'000);
  // 524'288 bytes is 512 KiB, so this content ends one byte past that boundary.
  const Bytes justOverAStep = patterned(524'289);
  // The expected maps hold what the holder should end with: for a repeated id only the last
  // content written, and ids in map order whatever the write order.
  const std::vector<Row> rows = {
      {"no records", {}, {}},
      {"an empty record", {{1, {}}}, {{1, {}}}},
      {"json and files",
       {{0, toBytes("{}")}, {1, toBytes("a")}, {2, toBytes("b")}},
       {{0, toBytes("{}")}, {1, toBytes("a")}, {2, toBytes("b")}}},
      {"over 512 KiB", {{0, toBytes("{}")}, {1, large}}, {{0, toBytes("{}")}, {1, large}}},
      {"one byte over a step", {{4, justOverAStep}}, {{4, justOverAStep}}},
      {"ids out of order",
       {{5, toBytes("five")}, {0, toBytes("zero")}, {2, toBytes("two")}},
       {{0, toBytes("zero")}, {2, toBytes("two")}, {5, toBytes("five")}}},
      {"duplicate ids",
       {{3, toBytes("first")}, {1, toBytes("x")}, {3, toBytes("second")}},
       {{1, toBytes("x")}, {3, toBytes("second")}}},
      {"negative id", {{-2, toBytes("minus")}}, {{-2, toBytes("minus")}}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    TmpFileWriter writer;
    for (const auto &[id, content] : row.records) {
      writer.writeData(content, id);
    }
    // The reader fills this holder's data map rather than keeping records itself.
    DataHolder holder;
    TmpFileReader reader(holder);
    reader.load(writer.bytes());
    EXPECT_EQ(holder.data, row.expected);
  }
}

// Any version number is read past. Inflation ends at the end of the zlib stream, so the four junk
// bytes inside the frame are never treated as content.
TEST(TmpFileReader, acceptsAnyVersionAndIgnoresBytesAfterTheZlibStream) {
  Bytes data = zlibOf(asBytes("content"));
  data.insert(data.end(), {'j', 'u', 'n', 'k'});
  BundleBuilder bundle(2);
  bundle.raw(static_cast<std::uint32_t>(data.size()), 1, data);
  DataHolder holder;
  TmpFileReader(holder).load(bundle.bytes);
  EXPECT_EQ(holder.data, (std::map<std::int32_t, Bytes>{{1, toBytes("content")}}));
}

TEST(TmpFileReader, malformedBundlesFailWithTheirKind) {
  struct Row {
    const char *name;
    Bytes bundle;
    const std::type_info &kind;
    std::size_t recordsKept;
  };
  // One good record: each withExtra row loads it before reaching the cut header, which is why
  // those rows keep one record.
  const Bytes good = BundleBuilder().record(0, "{}").bytes;
  auto withExtra = [&](std::size_t extra) {
    Bytes bytes = good;
    bytes.insert(bytes.end(), extra, 0);
    return bytes;
  };
  Bytes damaged = toBytes("this is not zlib data");
  Bytes truncated = zlibOf(asBytes(R"({"projectId":"p","files":[]})"));
  // A zlib stream ends with a 4-byte Adler-32 checksum, so cutting 6 bytes removes deflate data as
  // well.
  truncated.resize(truncated.size() - 6);
  const Bytes oversized = zlibOf(asBytes("{}"));

  // Fewer than four bytes cannot hold the version, so those rows fail as out_of_range. A length
  // with the high bit set is negative as a signed 32-bit value and fails as invalid_argument. Even
  // the largest positive length, 0x7FFFFFFF, is out_of_range here because it runs past the end.
  const std::vector<Row> rows = {
      {"empty", {}, typeid(std::out_of_range), 0},
      {"two bytes", {0, 0}, typeid(std::out_of_range), 0},
      {"three bytes", {0, 0, 0}, typeid(std::out_of_range), 0},
      {"record header cut after 1 byte", withExtra(1), typeid(std::out_of_range), 1},
      {"record header cut after 4 bytes", withExtra(4), typeid(std::out_of_range), 1},
      {"record header cut after 7 bytes", withExtra(7), typeid(std::out_of_range), 1},
      {"negative length", BundleBuilder().raw(0x80000000u, 0, Bytes(16)).bytes, typeid(std::invalid_argument), 0},
      {"length of -1", BundleBuilder().raw(0xFFFFFFFFu, 0, Bytes(16)).bytes, typeid(std::invalid_argument), 0},
      {"length past the end",
       BundleBuilder().raw(static_cast<std::uint32_t>(oversized.size() + 1000), 0, oversized).bytes,
       typeid(std::out_of_range), 0},
      {"largest length", BundleBuilder().raw(0x7FFFFFFFu, 0, oversized).bytes, typeid(std::out_of_range), 0},
      {"zero length", BundleBuilder().raw(0, 0, {}).bytes, typeid(std::runtime_error), 0},
      {"damaged zlib",
       BundleBuilder().record(1, "ok").raw(static_cast<std::uint32_t>(damaged.size()), 0, damaged).bytes,
       typeid(std::runtime_error), 1},
      {"truncated zlib", BundleBuilder().raw(static_cast<std::uint32_t>(truncated.size()), 0, truncated).bytes,
       typeid(std::runtime_error), 0},
  };
  // Every row must throw, and typeid compares the exact dynamic type, so a subclass of the
  // expected kind fails the row.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    DataHolder holder;
    TmpFileReader reader(holder);
    try {
      reader.load(row.bundle);
      ADD_FAILURE() << "the bundle loaded";
    } catch (const std::exception &error) {
      EXPECT_EQ(typeid(error), row.kind) << error.what();
    }
    // Shows how many records load had already added to the holder before the failure.
    EXPECT_EQ(holder.data.size(), row.recordsKept);
  }
}

// The first limit applies to each record and the second to the total; the rows below show both are
// inclusive.
TEST(TmpFileReader, contentBeyondTheLimitsIsRefused) {
  const Bytes thousand(1000, 'x');
  const Bytes bundle = BundleBuilder().record(1, thousand).bytes;
  {
    DataHolder holder;
    // Exactly 1000 inflated bytes fits both limits of 1000.
    TmpFileReader(holder, BundleLimits{1000, 1000}).load(bundle);
    EXPECT_EQ(holder.data.at(1), thousand);
  }
  {
    DataHolder holder;
    // One byte over the per-record limit refuses the record, and nothing reaches the holder.
    EXPECT_THROW(TmpFileReader(holder, BundleLimits{999, 1000}).load(bundle), std::runtime_error);
    EXPECT_TRUE(holder.data.empty());
  }
  {
    // What the holder already holds counts: a second load does not start a fresh total.
    DataHolder holder;
    TmpFileReader reader(holder, BundleLimits{1000, 1000});
    // 600 of the 1000 total is used.
    reader.load(BundleBuilder().record(1, Bytes(600, 'a')).bytes);
    // 600 + 600 = 1200 passes the total of 1000, and the first record stays in the holder.
    EXPECT_THROW(reader.load(BundleBuilder().record(2, Bytes(600, 'b')).bytes), std::runtime_error);
    EXPECT_EQ(holder.data.size(), 1u);
    // 600 + 400 = 1000 meets the total exactly and is accepted.
    reader.load(BundleBuilder().record(2, Bytes(400, 'b')).bytes);
    EXPECT_EQ(holder.data.at(2), Bytes(400, 'b'));
  }
  // The total counts every record inflated: replacing a record does not give its share back.
  struct Row {
    const char *name;
    Bytes bundle;
    bool refused;
  };
  // count records of 100 bytes under one id. Ten make 1000 and fit; eleven make 1100 and are
  // refused, even though only the last 100 bytes would be kept.
  const auto repeated = [](std::int32_t id, int count) {
    BundleBuilder builder;
    for (int at = 0; at < count; ++at) {
      builder.record(id, Bytes(100, static_cast<std::uint8_t>(at)));
    }
    return builder.bytes;
  };
  const std::vector<Row> rows = {
      {"one id twice", BundleBuilder().record(1, Bytes(600, 'a')).record(1, Bytes(600, 'b')).bytes, true},
      {"two ids", BundleBuilder().record(1, Bytes(600, 'a')).record(2, Bytes(600, 'b')).bytes, true},
      {"record 0 twice", BundleBuilder().record(0, Bytes(600, 'a')).record(0, Bytes(600, 'b')).bytes, true},
      {"ten under one id", repeated(3, 10), false},
      {"eleven under one id", repeated(3, 11), true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    DataHolder holder;
    if (row.refused) {
      EXPECT_THROW(TmpFileReader(holder, BundleLimits{1000, 1000}).load(row.bundle), std::runtime_error);
      // index is held to the same totals as load.
      EXPECT_THROW(TmpFileReader::index(row.bundle, BundleLimits{1000, 1000}), std::runtime_error);
    } else {
      EXPECT_NO_THROW(TmpFileReader(holder, BundleLimits{1000, 1000}).load(row.bundle));
      EXPECT_NO_THROW(TmpFileReader::index(row.bundle, BundleLimits{1000, 1000}));
    }
  }
}

// A limit equal to the content size is accepted and one byte less is refused. The largest uint64
// limit must not overflow, and an empty stream inflates even under a limit of 0.
TEST(TmpFileReader, inflateHonoursEveryLimitUpToTheLargest) {
  const Bytes content = patterned(1000);
  const Bytes data = zlibOf(content);
  for (std::uint64_t limit : {std::uint64_t{1000}, std::uint64_t{524'288}, std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(TmpFileReader::inflate(data, limit), content);
  }
  EXPECT_THROW(TmpFileReader::inflate(data, 999), std::runtime_error);
  EXPECT_THROW(TmpFileReader::inflate(data, 0), std::runtime_error);
  EXPECT_EQ(TmpFileReader::inflate(zlibOf(Bytes{}), 0), Bytes{});
}

// The compressed bundle stays under 1 MiB (asserted) while its content is 64 MiB, so only the
// inflated total can stop it.
TEST(TmpFileReader, aCompressionBombStopsAtTheLimit) {
  // 64 MiB of zeros compress to about 64 KiB; the reader gives up once the limit is passed.
  const Bytes zeros(64u << 20, 0);
  const Bytes bundle = BundleBuilder().record(0, zeros).bytes;
  ASSERT_LT(bundle.size(), 1u << 20);
  DataHolder holder;
  EXPECT_THROW(TmpFileReader(holder, BundleLimits{1u << 20, 1u << 20}).load(bundle), std::runtime_error);
}

// Unlike load, repeated ids are not merged: each frame reaches the callback in bundle order.
TEST(TmpFileReader, forEachRecordVisitsEveryRecordInOrder) {
  const Bytes bundle = BundleBuilder().record(3, "a").record(0, "b").record(3, "c").bytes;
  std::vector<std::pair<std::int32_t, std::string>> seen;
  TmpFileReader::forEachRecord(bundle, [&](std::int32_t id, Bytes content) {
    seen.emplace_back(id, std::string(content.begin(), content.end()));
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::string>>{{3, "a"}, {0, "b"}, {3, "c"}}));
}

// "ab\0cd" decodes to "ab" because decoding stops at the zero byte. The invalid byte 0xFF becomes
// the UTF-8 replacement character EF BF BD, and an id with no record gives nullopt.
TEST(TmpFileReader, getFileAsStringDecodesUpToTheFirstZeroByte) {
  const Bytes bundle =
      BundleBuilder().record(0, std::string_view("ab\0cd", 5)).record(1, std::string_view("x\xFFy")).bytes;
  DataHolder holder;
  TmpFileReader reader(holder);
  reader.load(bundle);
  EXPECT_EQ(reader.getFileAsString(0), "ab");
  EXPECT_EQ(reader.getFileAsString(1), "x\xEF\xBF\xBDy");
  EXPECT_EQ(reader.getFileAsString(2), std::nullopt);

  DataHolder empty;
  TmpFileReader versionOnly(empty);
  // A bundle holding only its version loads without error and adds nothing.
  versionOnly.load(Bytes{0, 0, 0, 1});
  EXPECT_TRUE(empty.data.empty());
  EXPECT_EQ(versionOnly.getFileAsString(0), std::nullopt);
}

// 0,0,1,0 reads as 256 and FF FF FF FE as -2, a signed 32-bit value. Each read advances the
// pointer by 4. At position 8 only one byte is left, so the third read throws and leaves the
// pointer at 8.
TEST(TmpFileReader, readFromArrayReadsBigEndianAndAdvances) {
  TmpFileReader::DataPointer pointer;
  const Bytes bytes = {0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFE, 9};
  EXPECT_EQ(TmpFileReader::readFromArray(bytes, pointer), 256);
  EXPECT_EQ(pointer.value, 4);
  EXPECT_EQ(TmpFileReader::readFromArray(bytes, pointer), -2);
  EXPECT_EQ(pointer.value, 8);
  EXPECT_EQ(pointer.toString(), "DataPointer(value=8)");
  EXPECT_THROW(TmpFileReader::readFromArray(bytes, pointer), std::out_of_range);
  EXPECT_EQ(pointer.value, 8);
  TmpFileReader::DataPointer negative{-1};
  EXPECT_THROW(TmpFileReader::readFromArray(bytes, negative), std::out_of_range);
}

// An anonymous read-only mapping reads as zeros without backing memory, so a view past 2^31 bytes
// costs only address space.
TEST(TmpFileReader, readFromArrayNeverStepsPastTheLargest32BitPosition) {
  // Zero pages reserved but never backed: a view longer than 2 GiB without the memory it would need.
  const std::size_t size = (std::size_t{1} << 31) + 8;
  void *pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) {
    GTEST_SKIP() << "cannot reserve 2 GiB of address space";
  }
  const ByteView bytes(static_cast<const std::uint8_t *>(pages), size);
  // From either start the four bytes lie inside the view, but the position after them would pass
  // the largest int32 (INT32_MAX-3 + 4 = INT32_MAX + 1), so the read is refused and the pointer
  // does not move.
  for (std::int32_t start : {std::numeric_limits<std::int32_t>::max() - 3, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(start);
    TmpFileReader::DataPointer pointer{start};
    EXPECT_THROW(TmpFileReader::readFromArray(bytes, pointer), std::out_of_range);
    EXPECT_EQ(pointer.value, start);
  }
  // Starting at INT32_MAX - 4, the read ends exactly at INT32_MAX, which is allowed; the zero
  // pages make the value 0.
  TmpFileReader::DataPointer last{std::numeric_limits<std::int32_t>::max() - 4};
  EXPECT_EQ(TmpFileReader::readFromArray(bytes, last), 0);
  EXPECT_EQ(last.value, std::numeric_limits<std::int32_t>::max());
  ::munmap(pages, size);
}

// What load does with a bundle: the kind and text of its failure, or none.
std::optional<std::pair<std::string, std::string>> loadFailure(ByteView bundle, BundleLimits limits) {
  helpers::DataHolder holder;
  try {
    TmpFileReader(holder, limits).load(bundle);
    return std::nullopt;
  } catch (const std::exception &error) {
    return std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  }
}

// index never touches a holder, so only the exception it throws is compared.
std::optional<std::pair<std::string, std::string>> indexFailure(ByteView bundle, BundleLimits limits) {
  try {
    TmpFileReader::index(bundle, limits);
    return std::nullopt;
  } catch (const std::exception &error) {
    return std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  }
}

// Large enough to be checked on several threads.
BundleBuilder manyRecords(std::int32_t count) {
  // Sizes differ by id, so content that lands under the wrong id does not compare equal.
  BundleBuilder builder;
  builder.record(0, "{}");
  for (std::int32_t id = 1; id <= count; ++id) {
    builder.record(id, patterned(20'000 + static_cast<std::size_t>(id)));
  }
  return builder;
}

// Each row must give the same result from index and load, down to the text of the failure. Some
// bundles are large enough to be checked on several threads and still have more than one fault.
TEST(TmpFileReader, indexFailsWhereLoadFailsWithTheSameFailure) {
  const Bytes damaged = toBytes("this is not zlib data");
  Bytes truncated = zlibOf(patterned(5000));
  truncated.resize(truncated.size() - 6);
  const BundleLimits none{};
  struct Row {
    const char *name;
    Bytes bundle;
    BundleLimits limits;
  };
  // In the truncated-then-damaged row the earlier fault must be the one reported, as load reports
  // it. The replaced-record row shows that index also counts the replaced content toward the
  // total.
  const std::vector<Row> rows = {
      {"empty", {}, none},
      {"negative length", BundleBuilder().record(1, "a").raw(0xFFFFFFFFu, 0, Bytes(16)).bytes, none},
      {"damaged record among many",
       manyRecords(100).raw(static_cast<std::uint32_t>(damaged.size()), 7, damaged).record(8, "b").bytes, none},
      {"damaged record before a cut header",
       [&] {
         Bytes bytes = manyRecords(100).raw(static_cast<std::uint32_t>(damaged.size()), 7, damaged).bytes;
         bytes.insert(bytes.end(), 3, 0);
         return bytes;
       }(),
       none},
      {"truncated record first, damaged later",
       [&] {
         BundleBuilder builder;
         builder.raw(static_cast<std::uint32_t>(truncated.size()), 1, truncated);
         for (std::int32_t id = 2; id < 90; ++id) {
           builder.record(id, patterned(20'000));
         }
         return builder.raw(static_cast<std::uint32_t>(damaged.size()), 90, damaged).bytes;
       }(),
       none},
      {"one record beyond its limit", manyRecords(80).bytes, BundleLimits{20'050, kBundleMaxContentSize}},
      {"contents together beyond the limit", manyRecords(80).bytes, BundleLimits{30'000, 1'000'000}},
      {"a replaced record counts too", BundleBuilder().record(1, patterned(600)).record(1, patterned(600)).bytes,
       BundleLimits{1000, 1000}},
      {"a frame that cannot be zlib after a damaged record",
       BundleBuilder().raw(static_cast<std::uint32_t>(damaged.size()), 1, damaged).raw(0, 2, {}).bytes, none},
      {"well formed", manyRecords(100).bytes, none},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(indexFailure(row.bundle, row.limits), loadFailure(row.bundle, row.limits));
  }
  // Guards against every row passing only because both sides returned nullopt.
  EXPECT_NE(loadFailure(rows[2].bundle, none), std::nullopt); // the table does hold failures
}

TEST(TmpFileReader, checkingThreadsThatCannotStartAreALocalFailure) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "the bundle is checked on one thread here";
  }
  // Noise does not compress, so the bundle is large enough to be checked on several threads.
  BundleBuilder builder;
  // A fixed seed keeps the noise the same on every run.
  std::mt19937 noise(7);
  for (std::int32_t id = 1; id <= 100; ++id) {
    Bytes content(16'000);
    for (std::uint8_t &byte : content) {
      byte = static_cast<std::uint8_t>(noise());
    }
    builder.record(id, content);
  }
  const Bytes &bundle = builder.bytes;
  // The bundle itself is valid, so the failure below can only come from starting the threads.
  ASSERT_NO_THROW(TmpFileReader::index(bundle));
  // A global hook that makes each thread start throw a system_error, which index must turn into a
  // ThreadStartException with its own message.
  THREAD_START_PROBE = [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
  try {
    TmpFileReader::index(bundle);
    ADD_FAILURE() << "expected ThreadStartException";
  } catch (const ThreadStartException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "The threads that check the received data could not be started: Resource temporarily unavailable.");
  }
  // The probe is global, so it is cleared for the tests that follow.
  THREAD_START_PROBE = nullptr;
}

TEST(TmpFileReader, indexKeepsTheLastRecordOfEachIdForInflatingLater) {
  // Ids out of order and repeated, record 0 too, on one thread and on several.
  for (const std::int32_t count : {3, 120}) {
    SCOPED_TRACE(count);
    Bytes bundle =
        manyRecords(count).record(5, "replaced").record(-4, "negative").record(0, "last head").record(2, "two").bytes;
    helpers::DataHolder loaded;
    TmpFileReader(loaded).load(bundle);
    // index keeps the last record 0 apart as the inflated head, and every other id as compressed
    // bytes with its inflated size, to be inflated later under maxRecordSize.
    const helpers::BundleRecords indexed = TmpFileReader::index(bundle);
    ASSERT_TRUE(indexed.head.has_value());
    EXPECT_EQ(indexed.head->content, toBytes("last head"));
    EXPECT_FALSE(indexed.head->tooLarge);
    EXPECT_EQ(indexed.data.find(0), indexed.data.end());
    // Record 0 lives only in head, so it is dropped from load's result before the two are
    // compared.
    loaded.data.erase(0);
    // Every other record, in the order of their ids.
    std::map<std::int32_t, Bytes> inflated;
    for (const auto &[id, record] : indexed.data) {
      EXPECT_EQ(record.size, loaded.data[id].size()) << id;
      inflated.emplace(id, TmpFileReader::inflate(record.compressed, indexed.maxRecordSize));
    }
    EXPECT_EQ(inflated, loaded.data);
    EXPECT_EQ(indexed.data.size(), loaded.data.size());
    EXPECT_EQ(TmpFileReader::inflate(indexed.data.at(5).compressed, indexed.maxRecordSize), toBytes("replaced"));
    EXPECT_EQ(TmpFileReader::inflate(indexed.data.at(2).compressed, indexed.maxRecordSize), toBytes("two"));
    // count + 1 was never written, so at throws out_of_range.
    EXPECT_EQ(indexed.data.find(count + 1), indexed.data.end());
    EXPECT_THROW(indexed.data.at(count + 1), std::out_of_range);
  }
}

// The third argument to index is a limit for record 0 alone. Past it, the head keeps empty content
// with tooLarge set instead of failing the bundle.
TEST(TmpFileReader, indexKeepsRecordZeroAsInflatedUnderItsOwnLimit) {
  struct Row {
    const char *name;
    Bytes bundle;
    std::optional<helpers::BundleRecords::Head> head;
  };
  const Bytes atLimit = patterned(1000);
  // Only the last record 0 is judged. A 5000-byte one replaced by "{}" passes, and "{}" replaced
  // by 5000 bytes is marked too large.
  const std::vector<Row> rows = {
      {"no record 0", BundleBuilder().record(1, "a").bytes, std::nullopt},
      {"at its limit", BundleBuilder().record(0, atLimit).bytes, helpers::BundleRecords::Head{atLimit, false}},
      {"empty", BundleBuilder().record(0, "").record(1, "a").bytes, helpers::BundleRecords::Head{{}, false}},
      {"past its limit", BundleBuilder().record(0, patterned(1001)).record(1, "a").bytes,
       helpers::BundleRecords::Head{{}, true}},
      // Only the record 0 that is kept is held to the limit.
      {"replaced after passing it", BundleBuilder().record(0, patterned(5000)).record(0, "{}").bytes,
       helpers::BundleRecords::Head{toBytes("{}"), false}},
      {"replaced by one past it", BundleBuilder().record(0, "{}").record(0, patterned(5000)).bytes,
       helpers::BundleRecords::Head{{}, true}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const helpers::BundleRecords indexed = TmpFileReader::index(row.bundle, {}, 1000);
    ASSERT_EQ(indexed.head.has_value(), row.head.has_value());
    if (row.head) {
      EXPECT_EQ(indexed.head->content, row.head->content);
      EXPECT_EQ(indexed.head->tooLarge, row.head->tooLarge);
    }
    EXPECT_EQ(indexed.data.find(0), indexed.data.end());
  }
}

// Two pages: the first readable, the second not. A bundle placed at the end of the first page runs on into the
// second, so a reader that goes past where it should stop faults.
class GuardedPages {
public:
  GuardedPages() {
    // If mmap or mprotect fails, base_ stays null and ready() reports false, so the tests skip
    // instead of running unguarded.
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void *pages = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
      return;
    }
    base_ = static_cast<std::uint8_t *>(pages);
    // Only the second page is made inaccessible; any read of it faults.
    if (::mprotect(base_ + page_, page_, PROT_NONE) != 0) {
      ::munmap(base_, 2 * page_);
      base_ = nullptr;
    }
  }
  GuardedPages(const GuardedPages &) = delete;
  GuardedPages &operator=(const GuardedPages &) = delete;
  ~GuardedPages() {
    if (base_ != nullptr) {
      ::munmap(base_, 2 * page_);
    }
  }
  bool ready() const { return base_ != nullptr; }
  std::size_t pageSize() const { return page_; }

  // `readable` copied to the end of the first page; the view goes on for `guarded` bytes into the second.
  ByteView place(ByteView readable, std::size_t guarded) {
    // readable must fit in one page. The returned view begins inside the first page and claims
    // guarded more bytes than can be read.
    std::uint8_t *start = base_ + page_ - readable.size();
    std::copy(readable.begin(), readable.end(), start);
    return ByteView(start, readable.size() + guarded);
  }

private:
  std::size_t page_ = 0;
  std::uint8_t *base_ = nullptr;
};

// Runs `read` in a child process: it passes when `read` throws std::runtime_error; reading a guarded page kills
// the child instead.
template <class Read> void expectRefusedWithoutFault(Read read) {
  // EXPECT_EXIT runs the block in a child process. Only a runtime_error exits with 0; another
  // exception exits with 2, returning normally exits with 3, and a fault ends the child by a
  // signal, so each of these fails.
  EXPECT_EXIT(
      {
        try {
          read();
        } catch (const std::runtime_error &) {
          std::_Exit(0);
        } catch (...) {
          std::_Exit(2);
        }
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each frame is invalid in a way its length or first bytes already show, so index must refuse it
// before treating the zero padding that follows as more frames.
TEST(TmpFileReaderDeathTest, theWalkStopsAtTheFirstFrameThatCannotBeValid) {
  GuardedPages pages;
  if (!pages.ready()) {
    GTEST_SKIP() << "cannot map guarded pages";
  }
  const Bytes empty = zlibOf({});
  struct Row {
    const char *name;
    std::uint32_t length;
    Bytes data;
  };
  const std::vector<Row> rows = {
      {"zero length", 0, {}},
      {"too short for zlib", 7, Bytes(empty.begin(), empty.begin() + 7)},
      {"no zlib header", 16, Bytes(16, 0)},
      {"bad check bits", 8, Bytes{0x78, 0x9D, 3, 0, 0, 0, 0, 1}},
      {"window too large", 8, Bytes{0x88, 0x98, 3, 0, 0, 0, 0, 1}},
      {"preset dictionary", 12, Bytes{0x78, 0xBB, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1}},
  };
  // The check bits of the last three rows are right, so only the field that each row names is wrong.
  ASSERT_EQ((0x88 << 8 | 0x98) % 31, 0);
  ASSERT_EQ((0x78 << 8 | 0xBB) % 31, 0);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // A good record, the frame, then zero bytes up to the guarded page: read as frames, they would go on into it.
    Bytes readable = BundleBuilder().record(1, "ok").raw(row.length, 2, row.data).bytes;
    // Zero bytes fill the bundle to half a page. place then puts it at the end of the first page
    // and extends the view a full page into the guarded one.
    readable.resize(pages.pageSize() / 2, 0);
    const ByteView bundle = pages.place(readable, pages.pageSize());
    expectRefusedWithoutFault([&] { TmpFileReader::index(bundle); });
  }
}

TEST(TmpFileReaderDeathTest, theBudgetStopsTheInflateInsideARecord) {
  GuardedPages pages;
  if (!pages.ready()) {
    GTEST_SKIP() << "cannot map guarded pages";
  }
  // 64 MiB of zeros compress to about 64 KiB; only the first compressed bytes are readable, good for far more
  // than the 1 MiB that the limits allow. Inflating the record to its end would reach the guarded page.
  const Bytes bomb = zlibOf(Bytes(64u << 20, 0));
  // 16 bytes short of a page: head plus the first part of the bomb fill this much of the readable
  // page.
  const std::size_t readable = pages.pageSize() - 16;
  ASSERT_GT(bomb.size(), readable + pages.pageSize());
  // The frame header claims the full compressed length, while its data is supplied from the bomb
  // below.
  const Bytes head = BundleBuilder().record(1, "ok").raw(static_cast<std::uint32_t>(bomb.size()), 2, {}).bytes;
  Bytes start = head;
  start.insert(start.end(), bomb.begin(), bomb.begin() + static_cast<std::ptrdiff_t>(readable - head.size()));
  // The view's length matches the claimed frame, but everything after the readable part is
  // unmapped or guarded.
  const ByteView bundle = pages.place(start, bomb.size() - (readable - head.size()));
  ASSERT_EQ(bundle.size(), head.size() + bomb.size());
  struct Row {
    const char *name;
    BundleLimits limits;
  };
  // Each row makes a different limit the one that stops inflation at 1 MiB, long before the
  // compressed data leaves the readable page.
  for (const Row &row :
       {Row{"the total", BundleLimits{1u << 30, 1u << 20}}, Row{"the record", BundleLimits{1u << 20, 1u << 30}}}) {
    SCOPED_TRACE(row.name);
    expectRefusedWithoutFault([&] { TmpFileReader::index(bundle, row.limits); });
    expectRefusedWithoutFault([&] {
      DataHolder holder;
      TmpFileReader(holder, row.limits).load(bundle);
    });
  }
}

TEST(TmpFileReader, inflateToHandsOverTheContentInBoundedPieces) {
  // Three full pieces and 17 more bytes need at least four pieces.
  const Bytes content = patterned(3 * TmpFileReader::kStreamPiece + 17);
  Bytes joined;
  std::size_t pieces = 0;
  // The callback is handed each piece as it is produced, and inflateTo returns the total inflated
  // size.
  const std::uint64_t size = TmpFileReader::inflateTo(zlibOf(content), content.size(), [&](ByteView piece) {
    EXPECT_LE(piece.size(), TmpFileReader::kStreamPiece);
    joined.insert(joined.end(), piece.begin(), piece.end());
    ++pieces;
  });
  EXPECT_EQ(size, content.size());
  EXPECT_EQ(joined, content);
  EXPECT_GE(pieces, 4u);
}

using Failure = std::optional<std::pair<std::string, std::string>>;

// One record's frame, to follow a bundle.
Bytes frame(std::uint32_t length, std::int32_t id, ByteView data) {
  Bytes bytes = BundleBuilder().raw(length, id, data).bytes;
  bytes.erase(bytes.begin(), bytes.begin() + 4);
  return bytes;
}

// Rethrows the stored exception to read its type name and text; a null pointer means no failure.
Failure failureOf(const std::exception_ptr &failure) {
  if (!failure) {
    return std::nullopt;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception &error) {
    return std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  }
}

// What a FrameCheck says of `bundle` handed over in the pieces between `cuts`: its failure, or none. Once a
// piece is refused, every later one must be too.
Failure checkInPieces(ByteView bundle, const std::vector<std::size_t> &cuts) {
  TmpFileReader::FrameCheck check;
  bool refused = false;
  std::size_t from = 0;
  for (std::size_t to : cuts) {
    const bool accepted = check.accept(bundle.subspan(from, to - from));
    EXPECT_FALSE(refused && accepted) << "a piece after the refusal was accepted";
    refused = refused || !accepted;
    from = to;
  }
  // The pieces' answers and the stored failure must agree.
  EXPECT_EQ(refused, check.failure() != nullptr);
  return failureOf(check.failure());
}

TEST(TmpFileReaderFrameCheck, judgesTheFramingAsIndexDoesWhereverThePiecesAreCut) {
  const Bytes empty = zlibOf({});
  const Bytes damaged = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Bytes good = BundleBuilder().record(0, R"({"files":[]})").record(1, "a").record(2, Bytes{}).bytes;
  const auto after = [](Bytes bytes, ByteView tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  const auto envelope = [](std::string_view text) { return toBytes(text); };
  struct Row {
    const char *name;
    Bytes bundle;
    // The bytes taken in, handed over one at a time, when the check refuses; none when it never does.
    std::optional<std::size_t> refusedAt;
    // Whether index accepts the bundle: a refusal of the check always is index's own.
    bool valid;
  };
  const std::size_t goodSize = good.size();
  // refusedAt counts bytes. All-zero bytes give version 0, then length 0 and id 0, refused at 4 +
  // 4 + 4 = 12. A bad length is refused once its 8-byte header is complete (goodSize + 8), and a
  // bad zlib header once its two bytes arrive (goodSize + 10). "$@;x" is read as a version
  // followed by the zero frame, so it is refused at 12, whereas the "$@:" text is let through.
  const std::vector<Row> rows = {
      {"a bundle of records", good, std::nullopt, true},
      {"only the version", BundleBuilder(7).bytes, std::nullopt, true},
      {"many empty records",
       [&] {
         BundleBuilder builder;
         for (std::int32_t id = 1; id <= 300; ++id) {
           builder.raw(static_cast<std::uint32_t>(empty.size()), id, empty);
         }
         return builder.bytes;
       }(),
       std::nullopt, true},
      {"zero bytes", Bytes(4096, 0), 12, false},
      {"zero bytes after a good bundle", after(good, Bytes(4096, 0)), goodSize + 8, false},
      {"negative length", after(good, frame(0xFFFFFFFFu, 3, Bytes(16))), goodSize + 8, false},
      {"too short for zlib", after(good, frame(7, 3, Bytes(empty.begin(), empty.begin() + 7))), goodSize + 8, false},
      {"no zlib header", after(good, frame(16, 3, Bytes(16, 0))), goodSize + 10, false},
      {"bad check bits", after(good, frame(8, 3, Bytes{0x78, 0x9D, 3, 0, 0, 0, 0, 1})), goodSize + 10, false},
      {"preset dictionary", after(good, frame(12, 3, Bytes{0x78, 0xBB, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1})), goodSize + 10,
       false},
      // Left to index: what only the end of the reply or the inflate can tell.
      {"a cut record header", after(good, Bytes(5, 0)), std::nullopt, false},
      {"a length past the end", after(good, frame(4000, 3, empty)), std::nullopt, false},
      {"damaged zlib data", after(good, frame(static_cast<std::uint32_t>(damaged.size()), 3, damaged)), std::nullopt,
       false},
      // The service's text envelope is no bundle: it is let through for its message to be read.
      {"an envelope", envelope("$@:||error||Project is locked"), std::nullopt, false},
      {"an envelope followed by zero bytes", after(envelope("$@:||error||x"), Bytes(4096, 0)), std::nullopt, false},
      {"almost an envelope", after(envelope("$@;x"), Bytes(64, 0)), 12, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const Failure expected = indexFailure(row.bundle, {});
    EXPECT_EQ(expected == std::nullopt, row.valid) << (expected ? expected->second : "");

    // Cuts at 1, 2, …, n hand over one byte per piece.
    std::vector<std::size_t> everyByte(row.bundle.size());
    std::iota(everyByte.begin(), everyByte.end(), std::size_t{1});
    TmpFileReader::FrameCheck check;
    std::optional<std::size_t> refusedAt;
    // Finds after how many bytes the check first refuses.
    for (std::size_t taken = 1; taken <= row.bundle.size() && !refusedAt; ++taken) {
      if (!check.accept(ByteView(row.bundle).subspan(taken - 1, 1))) {
        refusedAt = taken;
      }
    }
    EXPECT_EQ(refusedAt, row.refusedAt);
    const Failure oneByteAtATime = checkInPieces(row.bundle, everyByte);
    if (row.refusedAt) {
      ASSERT_NE(oneByteAtATime, std::nullopt);
      EXPECT_EQ(oneByteAtATime, expected);
    } else {
      EXPECT_EQ(oneByteAtATime, std::nullopt);
    }
    // Every split into two pieces, including an empty first or last piece, must end as the
    // byte-by-byte check did.
    for (std::size_t cut = 0; cut <= row.bundle.size(); ++cut) {
      EXPECT_EQ(checkInPieces(row.bundle, {cut, row.bundle.size()}), oneByteAtATime) << "cut at " << cut;
    }
  }
}

TEST(TmpFileReaderFrameCheck, aReplyOver2GiBIsRefusedWithoutReadingItsFrames) {
  // A valid header and record start, then a length that claims the rest: only the size can refuse it.
  Bytes start = BundleBuilder().raw(0x7FFF'FFF0u, 1, Bytes{0x78, 0x9C}).bytes;
  TmpFileReader::FrameCheck check;
  ASSERT_TRUE(check.accept(start));
  const Bytes block(1U << 20, 0);
  std::uint64_t taken = start.size();
  // Blocks are accepted as long as the total stays within the largest int32; the next block would
  // pass it.
  while (taken + block.size() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    ASSERT_TRUE(check.accept(block));
    taken += block.size();
  }
  EXPECT_FALSE(check.accept(block));
  EXPECT_EQ(failureOf(check.failure()), std::make_pair(std::string(typeid(std::out_of_range).name()),
                                                       std::string("The bundle is larger than 2 GiB.")));
}

} // namespace tmp_file_reader_test
} // namespace cli::platform::io
