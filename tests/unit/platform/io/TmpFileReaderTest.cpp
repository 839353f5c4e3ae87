#include "cli/platform/io/TmpFileReader.hpp"

#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/io/TmpFileWriter.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <zlib.h>

namespace cli::platform::io {
namespace tmp_file_reader_test {

using helpers::DataHolder;

void appendInt(Bytes &bytes, std::uint32_t value) {
  for (int shift : {24, 16, 8, 0}) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

Bytes zlibOf(ByteView content) {
  uLongf length = compressBound(static_cast<uLong>(content.size()));
  Bytes data(length);
  EXPECT_EQ(compress(data.data(), &length, content.data(), static_cast<uLong>(content.size())), Z_OK);
  data.resize(length);
  return data;
}

// A bundle assembled by hand, so the reader is not only checked against our own writer.
struct BundleBuilder {
  Bytes bytes;

  explicit BundleBuilder(std::uint32_t version = 1) { appendInt(bytes, version); }
  BundleBuilder &raw(std::uint32_t length, std::int32_t id, ByteView data) {
    appendInt(bytes, length);
    appendInt(bytes, static_cast<std::uint32_t>(id));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  BundleBuilder &record(std::int32_t id, ByteView content) {
    Bytes data = zlibOf(content);
    return raw(static_cast<std::uint32_t>(data.size()), id, data);
  }
  BundleBuilder &record(std::int32_t id, std::string_view text) { return record(id, asBytes(text)); }
};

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
  const Bytes justOverAStep = patterned(524'289);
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
    DataHolder holder;
    TmpFileReader reader(holder);
    reader.load(writer.bytes());
    EXPECT_EQ(holder.data, row.expected);
  }
}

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
  const Bytes good = BundleBuilder().record(0, "{}").bytes;
  auto withExtra = [&](std::size_t extra) {
    Bytes bytes = good;
    bytes.insert(bytes.end(), extra, 0);
    return bytes;
  };
  Bytes damaged = toBytes("this is not zlib data");
  Bytes truncated = zlibOf(asBytes(R"({"projectId":"p","files":[]})"));
  truncated.resize(truncated.size() - 6);
  const Bytes oversized = zlibOf(asBytes("{}"));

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
    EXPECT_EQ(holder.data.size(), row.recordsKept);
  }
}

TEST(TmpFileReader, contentBeyondTheLimitsIsRefused) {
  const Bytes thousand(1000, 'x');
  const Bytes bundle = BundleBuilder().record(1, thousand).bytes;
  {
    DataHolder holder;
    TmpFileReader(holder, BundleLimits{1000, 1000}).load(bundle);
    EXPECT_EQ(holder.data.at(1), thousand);
  }
  {
    DataHolder holder;
    EXPECT_THROW(TmpFileReader(holder, BundleLimits{999, 1000}).load(bundle), std::runtime_error);
    EXPECT_TRUE(holder.data.empty());
  }
  // The total counts what stays in the holder: a replaced record no longer counts.
  const Bytes twice = BundleBuilder().record(1, Bytes(600, 'a')).record(1, Bytes(600, 'b')).bytes;
  const Bytes two = BundleBuilder().record(1, Bytes(600, 'a')).record(2, Bytes(600, 'b')).bytes;
  DataHolder replaced;
  EXPECT_NO_THROW(TmpFileReader(replaced, BundleLimits{1000, 1000}).load(twice));
  DataHolder tooMuch;
  EXPECT_THROW(TmpFileReader(tooMuch, BundleLimits{1000, 1000}).load(two), std::runtime_error);
  EXPECT_EQ(tooMuch.data.size(), 1u);
}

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

TEST(TmpFileReader, aCompressionBombStopsAtTheLimit) {
  // 64 MiB of zeros compress to about 64 KiB; the reader gives up once the limit is passed.
  const Bytes zeros(64u << 20, 0);
  const Bytes bundle = BundleBuilder().record(0, zeros).bytes;
  ASSERT_LT(bundle.size(), 1u << 20);
  DataHolder holder;
  EXPECT_THROW(TmpFileReader(holder, BundleLimits{1u << 20, 1u << 20}).load(bundle), std::runtime_error);
}

TEST(TmpFileReader, forEachRecordVisitsEveryRecordInOrder) {
  const Bytes bundle = BundleBuilder().record(3, "a").record(0, "b").record(3, "c").bytes;
  std::vector<std::pair<std::int32_t, std::string>> seen;
  TmpFileReader::forEachRecord(bundle, [&](std::int32_t id, Bytes content) {
    seen.emplace_back(id, std::string(content.begin(), content.end()));
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::string>>{{3, "a"}, {0, "b"}, {3, "c"}}));
}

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
  versionOnly.load(Bytes{0, 0, 0, 1});
  EXPECT_TRUE(empty.data.empty());
  EXPECT_EQ(versionOnly.getFileAsString(0), std::nullopt);
}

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

TEST(TmpFileReader, readFromArrayNeverStepsPastTheLargest32BitPosition) {
  // Zero pages reserved but never backed: a view longer than 2 GiB without the memory it would need.
  const std::size_t size = (std::size_t{1} << 31) + 8;
  void *pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) {
    GTEST_SKIP() << "cannot reserve 2 GiB of address space";
  }
  const ByteView bytes(static_cast<const std::uint8_t *>(pages), size);
  for (std::int32_t start : {std::numeric_limits<std::int32_t>::max() - 3, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(start);
    TmpFileReader::DataPointer pointer{start};
    EXPECT_THROW(TmpFileReader::readFromArray(bytes, pointer), std::out_of_range);
    EXPECT_EQ(pointer.value, start);
  }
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
  BundleBuilder builder;
  builder.record(0, "{}");
  for (std::int32_t id = 1; id <= count; ++id) {
    builder.record(id, patterned(20'000 + static_cast<std::size_t>(id)));
  }
  return builder;
}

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
      {"a replaced record frees its share", BundleBuilder().record(1, patterned(600)).record(1, patterned(600)).bytes,
       BundleLimits{1000, 1000}},
      {"well formed", manyRecords(100).bytes, none},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(indexFailure(row.bundle, row.limits), loadFailure(row.bundle, row.limits));
  }
  EXPECT_NE(loadFailure(rows[2].bundle, none), std::nullopt); // the table does hold failures
}

TEST(TmpFileReader, checkingThreadsThatCannotStartAreALocalFailure) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "the bundle is checked on one thread here";
  }
  // Noise does not compress, so the bundle is large enough to be checked on several threads.
  BundleBuilder builder;
  std::mt19937 noise(7);
  for (std::int32_t id = 1; id <= 100; ++id) {
    Bytes content(16'000);
    for (std::uint8_t &byte : content) {
      byte = static_cast<std::uint8_t>(noise());
    }
    builder.record(id, content);
  }
  const Bytes &bundle = builder.bytes;
  ASSERT_NO_THROW(TmpFileReader::index(bundle));
  THREAD_START_PROBE = [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
  try {
    TmpFileReader::index(bundle);
    ADD_FAILURE() << "expected ThreadStartException";
  } catch (const ThreadStartException &error) {
    EXPECT_EQ(error.message(),
              "The threads that check the received data could not be started: Resource temporarily unavailable.");
  }
  THREAD_START_PROBE = nullptr;
}

TEST(TmpFileReader, indexKeepsTheLastRecordOfEachIdForInflatingLater) {
  Bytes bundle = manyRecords(120).record(5, "replaced").bytes;
  helpers::DataHolder loaded;
  TmpFileReader(loaded).load(bundle);
  const helpers::BundleRecords indexed = TmpFileReader::index(bundle);
  ASSERT_EQ(indexed.data.size(), loaded.data.size());
  for (const auto &[id, content] : loaded.data) {
    SCOPED_TRACE(id);
    const auto found = indexed.data.find(id);
    ASSERT_NE(found, indexed.data.end());
    EXPECT_EQ(found->second.size, content.size());
    EXPECT_EQ(TmpFileReader::inflate(found->second.compressed, indexed.maxRecordSize), content);
  }
  EXPECT_EQ(TmpFileReader::inflate(indexed.data.at(5).compressed, indexed.maxRecordSize), toBytes("replaced"));
}

TEST(TmpFileReader, inflateToHandsOverTheContentInBoundedPieces) {
  const Bytes content = patterned(3 * TmpFileReader::kStreamPiece + 17);
  Bytes joined;
  std::size_t pieces = 0;
  const std::uint64_t size = TmpFileReader::inflateTo(zlibOf(content), content.size(), [&](ByteView piece) {
    EXPECT_LE(piece.size(), TmpFileReader::kStreamPiece);
    joined.insert(joined.end(), piece.begin(), piece.end());
    ++pieces;
  });
  EXPECT_EQ(size, content.size());
  EXPECT_EQ(joined, content);
  EXPECT_GE(pieces, 4u);
}

} // namespace tmp_file_reader_test
} // namespace cli::platform::io
