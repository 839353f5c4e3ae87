#include "cli/platform/io/TmpFileReader.hpp"

#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <zlib.h>

namespace cli::platform::io {
namespace {

struct InflateEnd {
  void operator()(z_stream *stream) const noexcept { inflateEnd(stream); }
};

} // namespace

std::string TmpFileReader::DataPointer::toString() const { return "DataPointer(value=" + std::to_string(value) + ")"; }

TmpFileReader::TmpFileReader(helpers::DataHolder &holder, Limits limits) : holder_(holder), limits_(limits) {}

std::int32_t TmpFileReader::readFromArray(ByteView bytes, DataPointer &pointer) {
  // The position must also stay a 32-bit value after the step, whatever the size of `bytes`.
  if (pointer.value < 0 || pointer.value > std::numeric_limits<std::int32_t>::max() - 4 || bytes.size() < 4 ||
      static_cast<std::size_t>(pointer.value) > bytes.size() - 4) {
    throw std::out_of_range("The bundle ends inside a 32-bit field at offset " + std::to_string(pointer.value) + ".");
  }
  const auto at = static_cast<std::size_t>(pointer.value);
  const std::uint32_t bits = static_cast<std::uint32_t>(bytes[at]) << 24 |
                             static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                             static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
  pointer.value += 4;
  return static_cast<std::int32_t>(bits);
}

Bytes TmpFileReader::inflate(ByteView compressed, std::uint64_t maxSize) {
  auto stream = std::make_unique<z_stream>();
  if (inflateInit(stream.get()) != Z_OK) {
    throw std::bad_alloc();
  }
  std::unique_ptr<z_stream, InflateEnd> owner(stream.get());
  stream->next_in = const_cast<Bytef *>(compressed.data());
  stream->avail_in = static_cast<uInt>(compressed.size());

  Bytes content;
  // One scratch buffer for every record: allocating and clearing a fresh one per record dominated the
  // reading of bundles with thousands of small files.
  thread_local Bytes chunk(kBufferStep);
  // One byte more than the limit is enough to see it passed; "maxSize + 1" would wrap for the largest limit.
  const auto chunkSize = static_cast<std::size_t>(maxSize < kBufferStep ? maxSize + 1 : kBufferStep);
  for (;;) {
    stream->next_out = chunk.data();
    stream->avail_out = static_cast<uInt>(chunkSize);
    const int result = ::inflate(stream.get(), Z_NO_FLUSH);
    const std::size_t produced = chunkSize - stream->avail_out;
    if (content.size() + produced > maxSize) {
      throw std::runtime_error("The record's content exceeds " + std::to_string(maxSize) + " bytes.");
    }
    content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    if (result == Z_STREAM_END) {
      return content;
    }
    if (result == Z_OK) {
      continue;
    }
    // Z_BUF_ERROR with output room left means the input ran out before the stream's end.
    if (result == Z_MEM_ERROR) {
      throw std::bad_alloc();
    }
    throw std::runtime_error(result == Z_BUF_ERROR ? "The record's zlib data is truncated."
                                                   : "The record's zlib data is damaged.");
  }
}

void TmpFileReader::forEachRecord(ByteView bundle, const std::function<void(std::int32_t, Bytes)> &visit,
                                  Limits limits) {
  if (bundle.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::out_of_range("The bundle is larger than 2 GiB.");
  }
  DataPointer pointer;
  readFromArray(bundle, pointer);
  while (static_cast<std::size_t>(pointer.value) < bundle.size()) {
    const std::int32_t length = readFromArray(bundle, pointer);
    const std::int32_t id = readFromArray(bundle, pointer);
    if (length < 0) {
      throw std::invalid_argument("Record " + std::to_string(id) + " has a negative length.");
    }
    const std::size_t remaining = bundle.size() - static_cast<std::size_t>(pointer.value);
    if (static_cast<std::size_t>(length) > remaining) {
      throw std::out_of_range("Record " + std::to_string(id) + " declares " + std::to_string(length) +
                              " bytes but only " + std::to_string(remaining) + " remain.");
    }
    ByteView data = bundle.subspan(static_cast<std::size_t>(pointer.value), static_cast<std::size_t>(length));
    // The bundle is at most 2 GiB, so the position stays within 32 bits.
    pointer.value += length;
    visit(id, inflate(data, limits.maxRecordSize));
  }
}

void TmpFileReader::load(ByteView bundle) {
  std::uint64_t total = 0;
  for (const auto &[id, content] : holder_.data) {
    total += content.size();
  }
  forEachRecord(
      bundle,
      [&](std::int32_t id, Bytes content) {
        // Replacing a record frees its earlier content, so only the contents kept count.
        auto earlier = holder_.data.find(id);
        const std::uint64_t replaced = earlier == holder_.data.end() ? 0 : earlier->second.size();
        if (total - replaced + content.size() > limits_.maxTotalSize) {
          throw std::runtime_error("The bundle's contents exceed " + std::to_string(limits_.maxTotalSize) + " bytes.");
        }
        total = total - replaced + content.size();
        holder_.data.insert_or_assign(id, std::move(content));
      },
      limits_);
}

std::optional<std::string> TmpFileReader::getFileAsString(std::int32_t id) const {
  auto found = holder_.data.find(id);
  if (found == holder_.data.end()) {
    return std::nullopt;
  }
  return decodeUtf8UpToNul(found->second);
}

} // namespace cli::platform::io
