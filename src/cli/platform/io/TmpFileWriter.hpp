#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct z_stream_s;

namespace cli::platform::io {

/// The growable memory of a bundle: an anonymous mapping that grows by doubling through remapping, so growing
/// neither copies the bytes written nor fills the new room, and pages of room that were never written are never
/// touched (a large reservation costs no resident memory).
class BundleBuffer {
public:
  BundleBuffer() = default;
  BundleBuffer(BundleBuffer &&other) noexcept;
  BundleBuffer &operator=(BundleBuffer &&other) noexcept;
  ~BundleBuffer();

  /// The bytes written, in order; valid until the buffer grows.
  ByteView view() const noexcept { return ByteView(data_, size_); }
  /// A copy of the bytes written.
  Bytes toByteArray() const { return Bytes(data_, data_ + size_); }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }

  /// Makes the capacity at least `capacity`; the new room holds undefined bytes. Throws std::bad_alloc.
  void reserve(std::size_t capacity);
  /// The first byte after the written ones, where reserved room starts.
  std::uint8_t *end() noexcept { return data_ + size_; }
  /// Counts `count` more bytes, written into the reserved room, as written.
  void commit(std::size_t count) noexcept { size_ += count; }
  /// Appends `bytes`, growing as needed.
  void append(ByteView bytes);
  /// Forgets the bytes written; the capacity stays.
  void clear() noexcept { size_ = 0; }

private:
  std::uint8_t *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

/// One zlib compressor (zlib's default level) that is reset for each record, so its memory is set up once.
class RecordCompressor {
public:
  /// Throws std::runtime_error "The compression of the content failed." when zlib cannot start.
  RecordCompressor();
  RecordCompressor(RecordCompressor &&) noexcept;
  RecordCompressor &operator=(RecordCompressor &&) noexcept;
  ~RecordCompressor();

  /// Compresses `content` as one zlib stream into the room of `out` that starts `gap` bytes after its written
  /// bytes, growing `out` as needed but counting nothing as written; returns the length of the stream. Throws
  /// std::length_error "The bundle cannot grow beyond 1 GiB." as soon as the stream grows beyond `allowed`
  /// bytes, and std::runtime_error "The compression of the content failed." when zlib fails.
  std::size_t compress(ByteView content, BundleBuffer &out, std::size_t gap, std::size_t allowed);

private:
  struct EndDeflate {
    void operator()(z_stream_s *stream) const noexcept;
  };
  // zlib's state points back to the stream, so the stream keeps its address.
  std::unique_ptr<z_stream_s, EndDeflate> stream_;
};

/// Builds a compressed bundle in memory, one record at a time: the big-endian 32-bit version 1, then per record
/// the big-endian 32-bit length of its zlib data, its big-endian 32-bit id and the zlib data (zlib's default
/// level). Only the compressed bundle is kept, so callers can add large files one after another; each record is
/// compressed straight into the bundle's memory by one compressor that is reset between records.
class TmpFileWriter {
public:
  /// A bundle holding only the version.
  TmpFileWriter();
  TmpFileWriter(TmpFileWriter &&) noexcept;
  TmpFileWriter &operator=(TmpFileWriter &&) noexcept;
  ~TmpFileWriter();

  /// Compresses `content` and appends it as the record `id`. Throws std::runtime_error "The compression of the
  /// content failed." when zlib fails and std::length_error when the bundle would outgrow 1 GiB; the bundle
  /// keeps exactly the records written before in both cases.
  void writeData(ByteView content, std::int32_t id);
  /// As writeData for the bytes of `text`.
  void writeData(std::string_view text, std::int32_t id) { writeData(asBytes(text), id); }
  /// Appends a record whose zlib data (compressed by a RecordCompressor) is `data`. Throws std::length_error as
  /// writeData does; the bundle is unchanged then.
  void appendRecord(ByteView data, std::int32_t id);

  /// The largest bundle: every length in it stays a signed 32-bit number with room to spare.
  static constexpr std::size_t kBundleLimit = 1'073'741'823;

  /// The buffer that holds the bundle.
  const BundleBuffer &buffer() const noexcept { return buffer_; }
  /// The bundle's bytes so far, without copying; valid until the next writeData.
  ByteView bytes() const noexcept { return buffer_.view(); }

private:
  /// Writes the header in front of `length` bytes of zlib data that already follow the written bytes, and counts
  /// the whole record as written.
  void writeHeader(std::size_t length, std::int32_t id);

  BundleBuffer buffer_;
  // Created with the first record written here.
  std::unique_ptr<RecordCompressor> compressor_;
};

} // namespace cli::platform::io
