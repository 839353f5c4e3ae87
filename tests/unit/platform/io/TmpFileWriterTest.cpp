#include "cli/platform/io/TmpFileWriter.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace cli::platform::io {
namespace {

std::int32_t bigEndianAt(ByteView bytes, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                   std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]});
}

// Inflates one complete zlib stream with zlib's one-shot call, as the service does.
Bytes uncompressed(ByteView data, std::size_t size) {
  Bytes content(size + 1);
  uLongf length = static_cast<uLongf>(content.size());
  EXPECT_EQ(uncompress(content.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
  content.resize(length);
  return content;
}

TEST(TmpFileWriter, aNewBundleHoldsOnlyTheVersion) {
  TmpFileWriter writer;
  EXPECT_EQ(writer.buffer().toByteArray(), (Bytes{0, 0, 0, 1}));
}

TEST(TmpFileWriter, appendsLengthIdAndZlibDataPerRecord) {
  const std::string json = R"({"files":[{"appendId":1}]})";
  Bytes file(700'000);
  for (std::size_t index = 0; index < file.size(); ++index) {
    file[index] = static_cast<std::uint8_t>((index * 7919) >> 3);
  }
  TmpFileWriter writer;
  writer.writeData(json, 0);
  writer.writeData(file, 1);
  writer.writeData(ByteView{}, -7);

  ByteView bundle = writer.bytes();
  ASSERT_GE(bundle.size(), 12u);
  EXPECT_EQ(bigEndianAt(bundle, 0), 1);
  std::size_t at = 4;
  const std::pair<std::int32_t, Bytes> expected[] = {{0, toBytes(json)}, {1, file}, {-7, Bytes{}}};
  for (const auto &[id, content] : expected) {
    SCOPED_TRACE(id);
    ASSERT_LE(at + 8, bundle.size());
    const std::int32_t length = bigEndianAt(bundle, at);
    EXPECT_EQ(bigEndianAt(bundle, at + 4), id);
    ASSERT_LE(at + 8 + static_cast<std::size_t>(length), bundle.size());
    ByteView data = bundle.subspan(at + 8, static_cast<std::size_t>(length));
    EXPECT_EQ(data[0], 0x78); // a zlib header of the default level
    EXPECT_EQ(uncompressed(data, content.size()), content);
    at += 8 + static_cast<std::size_t>(length);
  }
  EXPECT_EQ(at, bundle.size());
}

TEST(TmpFileWriter, anEmptyRecordIsTheEightByteStreamOfNothing) {
  TmpFileWriter writer;
  writer.writeData(ByteView{}, 1);
  ByteView bundle = writer.bytes();
  ASSERT_EQ(bundle.size(), 4u + 8u + 8u);
  EXPECT_EQ(bigEndianAt(bundle, 4), 8);
  EXPECT_EQ(bigEndianAt(bundle, 8), 1);
}

} // namespace
} // namespace cli::platform::io
