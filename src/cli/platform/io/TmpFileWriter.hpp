#pragma once

#include "cli/platform/Bytes.hpp"
#include "cli/platform/io/AdaptiveBuffer.hpp"

#include <cstdint>
#include <string_view>

namespace cli::platform::io {

/// Builds a compressed bundle in memory, one record at a time: the big-endian 32-bit version 1, then per record
/// the big-endian 32-bit length of its zlib data, its big-endian 32-bit id and the zlib data (zlib's default
/// level). Only the compressed bundle is kept, so callers can add large files one after another.
class TmpFileWriter {
public:
  /// A bundle holding only the version.
  TmpFileWriter();

  /// Compresses `content` and appends it as the record `id`. Throws std::runtime_error "The compression of the
  /// content failed." when zlib fails (the bundle keeps the records written before) and std::length_error when
  /// the bundle would outgrow 32-bit lengths.
  void writeData(ByteView content, std::int32_t id);
  /// As writeData for the bytes of `text`.
  void writeData(std::string_view text, std::int32_t id) { writeData(asBytes(text), id); }

  /// The buffer that holds the bundle.
  const AdaptiveBuffer &buffer() const noexcept { return buffer_; }
  /// The bundle's bytes so far, without copying; valid until the next writeData.
  ByteView bytes() const noexcept { return buffer_.view(); }

private:
  AdaptiveBuffer buffer_;
};

} // namespace cli::platform::io
