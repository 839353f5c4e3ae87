#include "cli/platform/io/TmpFileReader.hpp"

#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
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

// The shortest zlib stream (a final empty block and the checksum) takes 8 bytes.
constexpr std::size_t kShortestStream = 8;

enum class FrameFault { None, NegativeLength, NoZlibStream };

// The one judge of a frame from its declared length and the first bytes of its data (`start`, the first two once
// they are known, fewer before): a negative length, or data that cannot hold a zlib stream inflate accepts
// (shorter than the shortest one, or whose first two bytes do not name deflate with a window inflate takes,
// carry a valid check value and ask for no preset dictionary). Both the walk over a whole bundle and the check
// of a bundle as it arrives use it, so that a reply of garbage (zero bytes read as endless empty frames, say)
// ends at its first frame, however it is read.
FrameFault frameFault(std::int32_t length, ByteView start) {
  if (length < 0) {
    return FrameFault::NegativeLength;
  }
  if (static_cast<std::uint32_t>(length) < kShortestStream) {
    return FrameFault::NoZlibStream;
  }
  if (start.size() < 2) {
    return FrameFault::None;
  }
  const unsigned method = start[0];
  const unsigned flags = start[1];
  constexpr unsigned kDeflate = 8;
  constexpr unsigned kLargestWindow = 7;
  constexpr unsigned kPresetDictionary = 0x20;
  const bool zlib = (method & 0x0F) == kDeflate && (method >> 4) <= kLargestWindow && (method << 8 | flags) % 31 == 0 &&
                    (flags & kPresetDictionary) == 0;
  return zlib ? FrameFault::None : FrameFault::NoZlibStream;
}

std::exception_ptr frameFailure(FrameFault fault, std::int32_t id, std::uint32_t offset) {
  if (fault == FrameFault::NegativeLength) {
    return std::make_exception_ptr(std::invalid_argument("Record " + std::to_string(id) + " has a negative length."));
  }
  return std::make_exception_ptr(std::runtime_error("Record " + std::to_string(id) + " at offset " +
                                                    std::to_string(offset) + " cannot hold a zlib stream."));
}

[[noreturn]] void throwFrameFault(FrameFault fault, std::int32_t id, std::uint32_t offset) {
  std::rethrow_exception(frameFailure(fault, id, offset));
}

constexpr auto kLargestBundle = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

std::exception_ptr tooLargeFailure() {
  return std::make_exception_ptr(std::out_of_range("The bundle is larger than 2 GiB."));
}

// Walks the bundle's framing: the version, then each record's id, header offset and compressed bytes, handed to
// `visit` in order. Throws on a negative length, a record running past the end, a record that cannot be a zlib
// stream, or a bundle over 2 GiB; nothing after the first such frame is read.
template <class Visit> void forEachFrame(ByteView bundle, Visit visit) {
  if (bundle.size() > kLargestBundle) {
    std::rethrow_exception(tooLargeFailure());
  }
  TmpFileReader::DataPointer pointer;
  TmpFileReader::readFromArray(bundle, pointer);
  while (static_cast<std::size_t>(pointer.value) < bundle.size()) {
    const auto offset = static_cast<std::uint32_t>(pointer.value);
    const std::int32_t length = TmpFileReader::readFromArray(bundle, pointer);
    const std::int32_t id = TmpFileReader::readFromArray(bundle, pointer);
    const std::size_t remaining = bundle.size() - static_cast<std::size_t>(pointer.value);
    const FrameFault fault = frameFault(
        length, bundle.subspan(static_cast<std::size_t>(pointer.value), std::min<std::size_t>(remaining, 2)));
    if (fault == FrameFault::NegativeLength) {
      throwFrameFault(fault, id, offset);
    }
    if (static_cast<std::size_t>(length) > remaining) {
      throw std::out_of_range("Record " + std::to_string(id) + " declares " + std::to_string(length) +
                              " bytes but only " + std::to_string(remaining) + " remain.");
    }
    if (fault != FrameFault::None) {
      throwFrameFault(fault, id, offset);
    }
    // The bundle is at most 2 GiB, so the position stays within 32 bits.
    ByteView data = bundle.subspan(static_cast<std::size_t>(pointer.value), static_cast<std::size_t>(length));
    pointer.value += length;
    visit(id, offset, data);
  }
}

// The one running total of inflated content against maxTotalSize, for load and index alike: what every record
// inflated so far has produced, replaced records included, so that a reply cannot get more content inflated by
// repeating an id. Safe to share between the checking threads.
class Budget {
public:
  // A total that starts at `spent` (content already held), unchecked until the next spend.
  explicit Budget(std::uint64_t limit, std::uint64_t spent = 0) : limit_(limit), spent_(spent) {}

  // Counts `size` more bytes; throws once the total passes the limit.
  void spend(std::uint64_t size) {
    const std::uint64_t before = spent_.fetch_add(size, std::memory_order_relaxed);
    if (before > limit_ || size > limit_ - before) {
      throw std::runtime_error("The bundle's contents exceed " + std::to_string(limit_) + " bytes.");
    }
  }

private:
  const std::uint64_t limit_;
  std::atomic<std::uint64_t> spent_;
};

// Thrown into a checking thread's inflate when another thread has failed: the check is over.
struct CheckStopped {};

// Thrown out of the inflate of record 0 once it passes its own limit.
struct HeadTooLarge {};

} // namespace

Bytes TmpFileReader::inflate(ByteView compressed, std::uint64_t maxSize) {
  Bytes content;
  inflateTo(compressed, maxSize, [&](ByteView piece) { content.insert(content.end(), piece.begin(), piece.end()); });
  return content;
}

helpers::BundleRecords TmpFileReader::index(ByteView bundle, Limits limits, std::uint64_t maxHeadSize) {
  using Entry = helpers::BundleRecords::Entry;
  // The framing first, counted before anything is kept so that the entries take one allocation of their exact
  // size. A framing failure comes after the records before it, as in load.
  std::size_t frames = 0;
  std::exception_ptr framingFailure;
  try {
    forEachFrame(bundle, [&](std::int32_t, std::uint32_t, ByteView) { ++frames; });
  } catch (const std::exception &) {
    framingFailure = std::current_exception();
  }
  std::vector<Entry> entries;
  entries.reserve(frames);
  std::optional<std::size_t> lastHead;
  try {
    forEachFrame(bundle, [&](std::int32_t id, std::uint32_t offset, ByteView) {
      if (id == 0) {
        lastHead = entries.size();
      }
      entries.push_back({id, offset, 0});
    });
  } catch (const std::exception &) {
    // The same failure as the count's.
  }

  // Every record is inflated once, to learn its size or its fault; its content is dropped piece by piece, but
  // for the last record 0, which is kept. Sizes are kept in 32 bits.
  const std::uint64_t recordLimit = std::min<std::uint64_t>(limits.maxRecordSize, 0xFFFF'FFFFu);
  Budget budget(limits.maxTotalSize);
  std::atomic<bool> stopped{false};
  helpers::BundleRecords::Head head;
  struct Failure {
    std::size_t at = 0;
    std::exception_ptr failure;
  };
  const auto check = [&](std::size_t from, std::size_t to, Failure &found) {
    for (std::size_t at = from; at < to && !stopped.load(std::memory_order_relaxed); ++at) {
      try {
        const bool keep = at == lastHead;
        const std::uint64_t size = inflateTo(entries[at].compressedIn(bundle), recordLimit, [&](ByteView piece) {
          if (stopped.load(std::memory_order_relaxed)) {
            throw CheckStopped{};
          }
          budget.spend(piece.size());
          if (keep) {
            if (piece.size() > maxHeadSize - head.content.size()) {
              throw HeadTooLarge{};
            }
            head.content.insert(head.content.end(), piece.begin(), piece.end());
          }
        });
        entries[at].size = static_cast<std::uint32_t>(size);
      } catch (const CheckStopped &) {
        return;
      } catch (const HeadTooLarge &) {
        head = {{}, true};
      } catch (...) {
        found = {at, std::current_exception()};
        stopped = true;
        return;
      }
    }
  };
  std::vector<Failure> failures(1);
  const unsigned threads = std::min(kMaxCheckThreads, std::max(1U, std::thread::hardware_concurrency()));
  if (threads < 2 || bundle.size() < kParallelCheckBytes || entries.size() < kParallelCheckRecords) {
    check(0, entries.size(), failures[0]);
  } else {
    const std::size_t share = (entries.size() + threads - 1) / threads;
    // Worker i checks the share after the (i + 1)-th; this thread checks the first one.
    const auto others = static_cast<unsigned>((entries.size() - 1) / share);
    failures.resize(others + 1);
    std::vector<std::thread> workers;
    startThreads(
        workers, others,
        [&](unsigned worker) {
          const std::size_t from = (worker + 1) * share;
          check(from, std::min(entries.size(), from + share), failures[worker + 1]);
        },
        "The threads that check the received data", [&] { stopped = true; });
    check(0, std::min(entries.size(), share), failures[0]);
    for (std::thread &worker : workers) {
      worker.join();
    }
  }
  // Once one thread fails the others stop, so of several faults the first one in order that was found is
  // reported: on one thread, always the first one.
  const Failure *first = nullptr;
  for (const Failure &failure : failures) {
    if (failure.failure && (first == nullptr || failure.at < first->at)) {
      first = &failure;
    }
  }
  if (first != nullptr) {
    std::rethrow_exception(first->failure);
  }
  if (framingFailure) {
    std::rethrow_exception(framingFailure);
  }

  // One entry per id, the last record with it, sorted by id for lookups; record 0 is kept apart.
  std::erase_if(entries, [](const Entry &entry) { return entry.id == 0; });
  const auto inOrder = [](const Entry &left, const Entry &right) {
    return left.id != right.id ? left.id < right.id : left.offset < right.offset;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), inOrder)) {
    std::sort(entries.begin(), entries.end(), inOrder);
  }
  std::size_t kept = 0;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    if (at + 1 == entries.size() || entries[at + 1].id != entries[at].id) {
      entries[kept++] = entries[at];
    }
  }
  entries.resize(kept);
  if (kept < entries.capacity() / 2) {
    entries.shrink_to_fit();
  }

  helpers::BundleRecords result;
  result.data = helpers::BundleRecords::Index(bundle, std::move(entries));
  if (lastHead) {
    result.head = std::move(head);
  }
  result.maxRecordSize = limits.maxRecordSize;
  return result;
}

namespace {

// A record's header and the first two bytes of its data.
constexpr std::size_t kFrameStart = 10;

std::int32_t bigEndian(const std::uint8_t *bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 |
                                   static_cast<std::uint32_t>(bytes[1]) << 16 |
                                   static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]));
}

} // namespace

bool TmpFileReader::FrameCheck::refuse(std::exception_ptr why) {
  stage_ = Stage::Refused;
  failure_ = std::move(why);
  return false;
}

bool TmpFileReader::FrameCheck::accept(ByteView piece) {
  if (stage_ == Stage::Envelope) {
    return true;
  }
  if (stage_ == Stage::Refused) {
    return false;
  }
  if (piece.size() > kLargestBundle - std::min(taken_, kLargestBundle)) {
    return refuse(tooLargeFailure());
  }
  // Copies bytes of `piece` into the field being read until it holds `size`; true once it does.
  const auto fill = [&](std::size_t size) {
    const std::size_t count = std::min(size - fieldSize_, piece.size());
    std::copy_n(piece.begin(), count, field_.begin() + static_cast<std::ptrdiff_t>(fieldSize_));
    fieldSize_ += count;
    taken_ += count;
    piece = piece.subspan(count);
    return fieldSize_ == size;
  };
  constexpr std::string_view kEnvelopeMark = "$@:";
  while (!piece.empty()) {
    switch (stage_) {
    case Stage::Version: {
      const bool whole = fill(4);
      if (fieldSize_ >= kEnvelopeMark.size() &&
          std::equal(kEnvelopeMark.begin(), kEnvelopeMark.end(), field_.begin(),
                     [](char mark, std::uint8_t byte) { return static_cast<std::uint8_t>(mark) == byte; })) {
        stage_ = Stage::Envelope;
        return true;
      }
      if (whole) {
        stage_ = Stage::Header;
        fieldSize_ = 0;
      }
      break;
    }
    case Stage::Header:
      // Frames whose header and first two data bytes lie inside the piece are read in place: replies of millions
      // of tiny records are made of little else.
      while (fieldSize_ == 0 && piece.size() >= kFrameStart) {
        const std::int32_t length = bigEndian(piece.data());
        if (const FrameFault fault = frameFault(length, piece.subspan(8, 2)); fault != FrameFault::None) {
          return refuse(frameFailure(fault, bigEndian(piece.data() + 4), static_cast<std::uint32_t>(taken_)));
        }
        const std::uint64_t dataLeft = static_cast<std::uint64_t>(length) - 2;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft, piece.size() - kFrameStart));
        taken_ += kFrameStart + count;
        piece = piece.subspan(kFrameStart + count);
        if (count < dataLeft) {
          dataLeft_ = dataLeft - count;
          stage_ = Stage::Data;
          break;
        }
      }
      if (stage_ != Stage::Header || piece.empty()) {
        break;
      }
      if (fieldSize_ == 0) {
        offset_ = static_cast<std::uint32_t>(taken_);
      }
      if (fill(8)) {
        length_ = bigEndian(field_.data());
        id_ = bigEndian(field_.data() + 4);
        fieldSize_ = 0;
        if (const FrameFault fault = frameFault(length_, {}); fault != FrameFault::None) {
          return refuse(frameFailure(fault, id_, offset_));
        }
        stage_ = Stage::DataStart;
      }
      break;
    case Stage::DataStart:
      if (fill(2)) {
        if (const FrameFault fault = frameFault(length_, ByteView(field_.data(), 2)); fault != FrameFault::None) {
          return refuse(frameFailure(fault, id_, offset_));
        }
        fieldSize_ = 0;
        dataLeft_ = static_cast<std::uint64_t>(length_) - 2;
        stage_ = Stage::Data;
      }
      break;
    case Stage::Data: {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, piece.size()));
      dataLeft_ -= count;
      taken_ += count;
      piece = piece.subspan(count);
      if (dataLeft_ == 0) {
        stage_ = Stage::Header;
      }
      break;
    }
    case Stage::Envelope:
    case Stage::Refused:
      return stage_ == Stage::Envelope;
    }
  }
  return true;
}

void TmpFileReader::forEachRecord(ByteView bundle, const std::function<void(std::int32_t, Bytes)> &visit,
                                  Limits limits) {
  forEachFrame(bundle,
               [&](std::int32_t id, std::uint32_t, ByteView data) { visit(id, inflate(data, limits.maxRecordSize)); });
}

void TmpFileReader::load(ByteView bundle) {
  std::uint64_t held = 0;
  for (const auto &[id, content] : holder_.data) {
    held += content.size();
  }
  Budget budget(limits_.maxTotalSize, held);
  forEachFrame(bundle, [&](std::int32_t id, std::uint32_t, ByteView data) {
    Bytes content;
    inflateTo(data, limits_.maxRecordSize, [&](ByteView piece) {
      budget.spend(piece.size());
      content.insert(content.end(), piece.begin(), piece.end());
    });
    holder_.data.insert_or_assign(id, std::move(content));
  });
}

std::optional<std::string> TmpFileReader::getFileAsString(std::int32_t id) const {
  auto found = holder_.data.find(id);
  if (found == holder_.data.end()) {
    return std::nullopt;
  }
  return decodeUtf8UpToNul(found->second);
}

} // namespace cli::platform::io
