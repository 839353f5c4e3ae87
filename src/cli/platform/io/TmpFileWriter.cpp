/*
 * Builds a bundle in an anonymous memory mapping, one record at a time. The constructor writes the
 * version, and each record then reserves room for an 8-byte header. writeData has RecordCompressor
 * deflate the content straight into the buffer behind that room, and appendRecord copies ready
 * zlib data there instead. Only then does writeHeader fill the header and commit header and data
 * in one step. Because BundleBuffer counts bytes as written only through commit, a throw from a
 * size check or from zlib leaves the size at the end of the previous record. The compressor is
 * created with the first writeData and reset for each record.
 */
#include "cli/platform/io/TmpFileWriter.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace cli::platform::io {
namespace {

// Written as the first four bytes of every bundle.
constexpr std::int32_t kVersion = 1;
// Four bytes of big-endian length, then four bytes of big-endian id, in front of each record's
// data.
constexpr std::size_t kHeaderSize = 8;
// Smallest extra room asked for when the output area of compress is full.
constexpr std::size_t kMinimumGrowth = 4096;
// Floor for every growth, so a bundle that starts small does not remap for each early record.
constexpr std::size_t kMinimumCapacity = 64 * 1024;
// Ties the limit to half of the largest int32, so every record length, which is capped by this
// limit, fits the signed 32-bit header field.
static_assert(TmpFileWriter::kBundleLimit == std::numeric_limits<std::int32_t>::max() / 2);

// Most significant byte first; for example 1 becomes {0, 0, 0, 1}, and a negative id keeps its
// two's-complement bits through the unsigned cast.
std::array<std::uint8_t, 4> bigEndian(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

[[noreturn]] void compressionFailed() { throw std::runtime_error("The compression of the content failed."); }

[[noreturn]] void tooLarge() { throw std::length_error("The bundle cannot grow beyond 1 GiB."); }

} // namespace

// The source is left as null, 0, 0, so its destructor unmaps nothing.
BundleBuffer::BundleBuffer(BundleBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

BundleBuffer &BundleBuffer::operator=(BundleBuffer &&other) noexcept {
  if (this != &other) {
    // The current mapping moves into a local, which unmaps it at the end of the scope, after the
    // fields have taken over the other buffer's mapping.
    BundleBuffer old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

BundleBuffer::~BundleBuffer() {
  if (data_ != nullptr) {
    ::munmap(data_, capacity_);
  }
}

void BundleBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) {
    return;
  }
  // Growth is at least double the old capacity and at least 64 KiB, then rounded up to whole
  // pages. With 4096-byte pages, asking for 70000 from empty gives max(70000, 0, 65536) = 70000,
  // which rounds up to 73728.
  std::size_t grown = std::max({capacity, capacity_ * 2, kMinimumCapacity});
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  grown = (grown + page - 1) / page * page;
  // With MREMAP_MAYMOVE the block may move, so any pointer from end() or view() taken before this
  // call is no longer valid afterwards.
  void *block = data_ == nullptr ? ::mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, capacity_, grown, MREMAP_MAYMOVE);
  // On failure data_ and capacity_ are left as they were.
  if (block == MAP_FAILED) {
    throw std::bad_alloc();
  }
  data_ = static_cast<std::uint8_t *>(block);
  capacity_ = grown;
}

void BundleBuffer::append(ByteView bytes) {
  // Reserve comes before the copy, and commit comes after it, so size_ never covers bytes that
  // were not copied.
  reserve(size_ + bytes.size());
  if (!bytes.empty()) {
    std::memcpy(end(), bytes.data(), bytes.size());
  }
  commit(bytes.size());
}

// zlib's internal state is freed before the stream struct itself.
void RecordCompressor::EndDeflate::operator()(z_stream_s *stream) const noexcept {
  deflateEnd(stream);
  delete stream;
}

RecordCompressor::RecordCompressor() {
  // A plain unique_ptr holds the stream until deflateInit succeeds. A failed start then deletes it
  // without running deflateEnd on state that was never set up.
  auto stream = std::make_unique<z_stream>();
  if (deflateInit(stream.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
    compressionFailed();
  }
  stream_.reset(stream.release());
}
RecordCompressor::RecordCompressor(RecordCompressor &&) noexcept = default;
RecordCompressor &RecordCompressor::operator=(RecordCompressor &&) noexcept = default;
RecordCompressor::~RecordCompressor() = default;

std::size_t RecordCompressor::compress(ByteView content, BundleBuffer &out, std::size_t gap, std::size_t allowed) {
  z_stream &stream = *stream_;
  if (deflateReset(&stream) != Z_OK) {
    compressionFailed();
  }
  // Index of the first output byte. The gap in front of it is left for the caller's header.
  const std::size_t start = out.size() + gap;
  // Usually one call: room for the worst case (never touched when not needed), capped by what may still fit.
  const std::size_t bound = content.size() <= std::numeric_limits<uLong>::max()
                                ? static_cast<std::size_t>(compressBound(static_cast<uLong>(content.size())))
                                : std::numeric_limits<std::size_t>::max();
  // Capping at allowed + 1 is enough to tell output that fits from output that is too large. A
  // content size beyond uLong gets an unbounded bound, so then only the cap applies.
  out.reserve(start + std::min(bound, allowed + 1));

  // As zlib's one-call compress does it, so the stream is byte for byte the same.
  constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max();
  const std::uint8_t *input = content.data();
  std::size_t inputLeft = content.size();
  std::size_t written = 0;
  // Starting from zero makes the first pass feed the first slice of input.
  stream.avail_in = 0;
  int status = Z_OK;
  do {
    // avail_in is a uInt, so input is handed over in slices of at most its maximum. A new slice is
    // given only once zlib has used up the previous one.
    if (stream.avail_in == 0 && inputLeft > 0) {
      const std::size_t step = std::min(inputLeft, kMaxStep);
      stream.next_in = const_cast<Bytef *>(input);
      stream.avail_in = static_cast<uInt>(step);
      input += step;
      inputLeft -= step;
    }
    // Checked before any further growth, so output that is already past the allowance throws
    // instead of reserving more room.
    if (written > allowed) {
      tooLarge();
    }
    std::size_t room = out.capacity() - start - written;
    if (room == 0) {
      // Asks for at least as much again as has been written so far, or 4096 bytes; reserve then at
      // least doubles the capacity.
      out.reserve(out.capacity() + std::max(written, kMinimumGrowth));
      room = out.capacity() - start - written;
    }
    const auto step = static_cast<uInt>(std::min(room, kMaxStep));
    // Recomputed on every pass, because reserve may have moved the mapping.
    stream.next_out = out.end() + gap + written;
    stream.avail_out = step;
    // Z_FINISH is passed only after the last slice has been handed over. Until then Z_NO_FLUSH
    // lets zlib hold output back.
    status = deflate(&stream, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    written += step - stream.avail_out;
    // Z_BUF_ERROR means no progress was possible on this pass, and the loop goes on with more room
    // or input; any other status except OK and stream end throws.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      compressionFailed();
    }
  } while (status != Z_STREAM_END);
  // The last deflate call can pass the allowance within the room it was given, so this check
  // repeats after the loop.
  if (written > allowed) {
    tooLarge();
  }
  return written;
}

// Even a writer with no records holds these four bytes.
TmpFileWriter::TmpFileWriter() { buffer_.append(bigEndian(kVersion)); }
TmpFileWriter::TmpFileWriter(TmpFileWriter &&) noexcept = default;
TmpFileWriter &TmpFileWriter::operator=(TmpFileWriter &&) noexcept = default;
TmpFileWriter::~TmpFileWriter() = default;

void TmpFileWriter::writeData(ByteView content, std::int32_t id) {
  if (!compressor_) {
    compressor_ = std::make_unique<RecordCompressor>();
  }
  const std::size_t start = buffer_.size();
  // Refuses the record when even the header would cross the limit. This also keeps the allowance
  // computed below from wrapping around.
  if (start + kHeaderSize > kBundleLimit) {
    tooLarge();
  }
  // The zlib data goes behind the room of the header; nothing counts as written until the record is complete.
  const std::size_t length = compressor_->compress(content, buffer_, kHeaderSize, kBundleLimit - start - kHeaderSize);
  // The record is counted only here; a throw from compress leaves the size at start.
  writeHeader(length, id);
}

// Same layout as writeData, but the data is copied as given and no compressor is created.
void TmpFileWriter::appendRecord(ByteView data, std::int32_t id) {
  const std::size_t start = buffer_.size();
  // The second test uses a subtraction, so a huge data size cannot overflow the sum.
  if (start + kHeaderSize > kBundleLimit || data.size() > kBundleLimit - start - kHeaderSize) {
    tooLarge();
  }
  buffer_.reserve(start + kHeaderSize + data.size());
  if (!data.empty()) {
    std::memcpy(buffer_.end() + kHeaderSize, data.data(), data.size());
  }
  writeHeader(data.size(), id);
}

// Writes into room that compress or appendRecord has already reserved at end(), so it reserves
// nothing itself. length never exceeds kBundleLimit on either path, so the int32 cast keeps its
// value.
void TmpFileWriter::writeHeader(std::size_t length, std::int32_t id) {
  const auto lengthBytes = bigEndian(static_cast<std::int32_t>(length));
  const auto idBytes = bigEndian(id);
  std::memcpy(buffer_.end(), lengthBytes.data(), lengthBytes.size());
  std::memcpy(buffer_.end() + lengthBytes.size(), idBytes.data(), idBytes.size());
  buffer_.commit(kHeaderSize + length);
}

} // namespace cli::platform::io
