#include "cli/platform/io/TmpFileWriter.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace cli::platform::io {
namespace tmp_file_writer_test {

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

TEST(TmpFileWriter, eachRecordIsExactlyWhatZlibsOneCallCompressMakes) {
  // The compressor is reused from record to record; every record must still be the stream zlib makes alone.
  Bytes noise(300'000);
  std::uint32_t state = 7;
  for (std::uint8_t &byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  const std::string text = R"({"key":"value","other":"value value value"})";
  Bytes repeated(1'000'000, 'a');
  const Bytes contents[] = {toBytes(text), Bytes{}, noise, repeated, toBytes(text), Bytes(1, 'x')};

  TmpFileWriter writer;
  std::int32_t id = 0;
  for (const Bytes &content : contents) {
    writer.writeData(content, id++);
  }
  ByteView bundle = writer.bytes();
  std::size_t at = 4;
  for (const Bytes &content : contents) {
    uLongf expectedLength = compressBound(static_cast<uLong>(content.size()));
    Bytes expected(expectedLength);
    ASSERT_EQ(compress(expected.data(), &expectedLength, content.data(), static_cast<uLong>(content.size())), Z_OK);
    expected.resize(expectedLength);
    ASSERT_LE(at + 8, bundle.size());
    const auto length = static_cast<std::size_t>(bigEndianAt(bundle, at));
    ASSERT_LE(at + 8 + length, bundle.size());
    EXPECT_EQ(Bytes(bundle.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    bundle.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)),
              expected)
        << "record of " << content.size() << " bytes";
    at += 8 + length;
  }
  EXPECT_EQ(at, bundle.size());
}

TEST(TmpFileWriter, aRecordCompressedAheadIsAppendedAsWriteDataWouldWriteIt) {
  const std::string text = R"({"files":[{"appendId":1}]})";
  TmpFileWriter direct;
  direct.writeData(text, 0);
  direct.writeData(ByteView{}, 3);

  RecordCompressor compressor;
  BundleBuffer scratch;
  TmpFileWriter ahead;
  for (const auto &[content, id] : {std::pair<ByteView, std::int32_t>{asBytes(text), 0}, {ByteView{}, 3}}) {
    scratch.clear();
    const std::size_t length = compressor.compress(content, scratch, 0, TmpFileWriter::kBundleLimit);
    ahead.appendRecord(ByteView(scratch.view().data(), length), id);
  }
  EXPECT_EQ(ahead.buffer().toByteArray(), direct.buffer().toByteArray());
}

} // namespace tmp_file_writer_test
} // namespace cli::platform::io
