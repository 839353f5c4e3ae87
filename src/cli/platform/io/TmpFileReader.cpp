#include "cli/platform/io/TmpFileReader.hpp"

#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace cli::platform::io {
namespace {

// One zlib stream per thread, reset for each record: setting one up (and its 32 KiB window) per record was
// a large part of reading bundles with thousands of small files.
class ThreadInflater {
public:
  ThreadInflater() {
    if (inflateInit(&stream_) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ThreadInflater(const ThreadInflater &) = delete;
  ThreadInflater &operator=(const ThreadInflater &) = delete;
  ~ThreadInflater() { inflateEnd(&stream_); }

  z_stream &fresh() {
    if (inflateReset(&stream_) != Z_OK) {
      throw std::runtime_error("The zlib stream cannot be reset.");
    }
    return stream_;
  }

private:
  z_stream stream_{};
};

// Below these, checking a bundle on one thread is quicker than starting others.
constexpr std::size_t kParallelCheckBytes = 1U << 20;
constexpr std::size_t kParallelCheckRecords = 64;
constexpr unsigned kMaxCheckThreads = 4;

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

std::uint64_t TmpFileReader::inflateTo(ByteView compressed, std::uint64_t maxSize, const Sink &sink) {
  thread_local ThreadInflater inflater;
  z_stream &stream = inflater.fresh();
  stream.next_in = const_cast<Bytef *>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());

  // One scratch buffer per thread for every record: allocating and clearing a fresh one per record dominated
  // the reading of bundles with thousands of small files.
  thread_local Bytes chunk(kStreamPiece);
  // One byte more than the limit is enough to see it passed; "maxSize + 1" would wrap for the largest limit.
  const auto chunkSize = static_cast<std::size_t>(maxSize < kStreamPiece ? maxSize + 1 : kStreamPiece);
  std::uint64_t total = 0;
  for (;;) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunkSize);
    const int result = ::inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = chunkSize - stream.avail_out;
    if (total + produced > maxSize) {
      throw std::runtime_error("The record's content exceeds " + std::to_string(maxSize) + " bytes.");
    }
    total += produced;
    if (produced > 0) {
      sink(ByteView(chunk.data(), produced));
    }
    if (result == Z_STREAM_END) {
      return total;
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

namespace {

// Walks the bundle's framing: the version, then each record's length, id and compressed bytes, handed to `visit`
// in order. Throws on a negative length, a record running past the end, or a bundle over 2 GiB.
template <class Visit> void forEachFrame(ByteView bundle, Visit visit) {
  if (bundle.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::out_of_range("The bundle is larger than 2 GiB.");
  }
  TmpFileReader::DataPointer pointer;
  TmpFileReader::readFromArray(bundle, pointer);
  while (static_cast<std::size_t>(pointer.value) < bundle.size()) {
    const std::int32_t length = TmpFileReader::readFromArray(bundle, pointer);
    const std::int32_t id = TmpFileReader::readFromArray(bundle, pointer);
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
    visit(id, data);
  }
}

} // namespace

Bytes TmpFileReader::inflate(ByteView compressed, std::uint64_t maxSize) {
  Bytes content;
  inflateTo(compressed, maxSize, [&](ByteView piece) { content.insert(content.end(), piece.begin(), piece.end()); });
  return content;
}

helpers::BundleRecords TmpFileReader::index(ByteView bundle, Limits limits) {
  struct Record {
    std::int32_t id;
    ByteView data;
  };
  // The framing first; a failure there comes after the records before it, as in load.
  std::vector<Record> records;
  std::exception_ptr framingFailure;
  try {
    forEachFrame(bundle, [&](std::int32_t id, ByteView data) { records.push_back({id, data}); });
  } catch (const std::exception &) {
    framingFailure = std::current_exception();
  }

  // Every record is inflated once, its content dropped piece by piece, to learn its size or its fault.
  std::vector<std::uint64_t> sizes(records.size());
  std::vector<std::exception_ptr> failures(records.size());
  const auto check = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      try {
        sizes[at] = inflateTo(records[at].data, limits.maxRecordSize, [](ByteView) {});
      } catch (...) {
        failures[at] = std::current_exception();
        return; // only the first fault in order is ever reported
      }
    }
  };
  const unsigned threads = std::min(kMaxCheckThreads, std::max(1U, std::thread::hardware_concurrency()));
  if (threads < 2 || bundle.size() < kParallelCheckBytes || records.size() < kParallelCheckRecords) {
    check(0, records.size());
  } else {
    const std::size_t share = (records.size() + threads - 1) / threads;
    // Worker i checks the share after the (i + 1)-th; this thread checks the first one.
    const auto others = static_cast<unsigned>((records.size() - 1) / share);
    std::vector<std::thread> workers;
    startThreads(
        workers, others,
        [&](unsigned worker) {
          const std::size_t from = (worker + 1) * share;
          check(from, std::min(records.size(), from + share));
        },
        "The threads that check the received data");
    check(0, std::min(records.size(), share));
    for (std::thread &worker : workers) {
      worker.join();
    }
  }

  helpers::BundleRecords result;
  result.maxRecordSize = limits.maxRecordSize;
  result.data.reserve(records.size());
  std::unordered_map<std::int32_t, std::uint64_t> kept;
  kept.reserve(records.size());
  std::uint64_t total = 0;
  for (std::size_t at = 0; at < records.size(); ++at) {
    if (failures[at]) {
      std::rethrow_exception(failures[at]);
    }
    // Replacing a record frees its earlier content, so only the contents kept count.
    auto earlier = kept.try_emplace(records[at].id, 0).first;
    if (total - earlier->second + sizes[at] > limits.maxTotalSize) {
      throw std::runtime_error("The bundle's contents exceed " + std::to_string(limits.maxTotalSize) + " bytes.");
    }
    total = total - earlier->second + sizes[at];
    earlier->second = sizes[at];
    result.data.insert_or_assign(records[at].id, helpers::BundleRecords::Record{records[at].data, sizes[at]});
  }
  if (framingFailure) {
    std::rethrow_exception(framingFailure);
  }
  return result;
}

void TmpFileReader::forEachRecord(ByteView bundle, const std::function<void(std::int32_t, Bytes)> &visit,
                                  Limits limits) {
  forEachFrame(bundle, [&](std::int32_t id, ByteView data) { visit(id, inflate(data, limits.maxRecordSize)); });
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
