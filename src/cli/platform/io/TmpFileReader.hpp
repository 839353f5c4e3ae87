#pragma once

#include "cli/platform/Bytes.hpp"
#include "cli/platform/helpers/BundleRecords.hpp"
#include "cli/platform/helpers/DataHolder.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace cli::platform::io {

/// The granularity in which inflated content is produced.
inline constexpr std::uint64_t kBundleBufferStep = 524'288;
/// 4095 steps: the largest multiple of kBundleBufferStep below 2^31.
inline constexpr std::uint64_t kBundleMaxContentSize = 4095 * kBundleBufferStep;

/// How much content a TmpFileReader accepts. The defaults are the largest sizes that 32-bit lengths growing
/// in steps of kBundleBufferStep can describe.
struct BundleLimits {
  std::uint64_t maxRecordSize = kBundleMaxContentSize;
  std::uint64_t maxTotalSize = kBundleMaxContentSize;
};

/// Reads a compressed bundle (the format of TmpFileWriter). Records are inflated one at a time with a bounded
/// streaming inflate, so a hostile reply cannot make the reader allocate more than the limits below.
///
/// Failures on malformed data carry a short description; callers report them with texts of their own:
/// std::out_of_range for data that ends inside the version, a record header or a record's data;
/// std::invalid_argument for a negative record length; std::runtime_error for a record too short for a zlib
/// stream or not starting like one, for zlib data that is damaged or truncated, and for content beyond the
/// limits.
class TmpFileReader {
public:
  /// A read position inside a bundle.
  struct DataPointer {
    std::int32_t value = 0;

    /// "DataPointer(value=<value>)".
    std::string toString() const;
    friend bool operator==(const DataPointer &, const DataPointer &) = default;
  };

  using Limits = BundleLimits;
  static constexpr std::uint64_t kBufferStep = kBundleBufferStep;

  /// A reader that stores the records it loads in `holder`, which must outlive it.
  explicit TmpFileReader(helpers::DataHolder &holder, Limits limits = {});

  /// Reads every record of `bundle` into the holder; a later record with an id replaces an earlier one. The
  /// version's value is ignored. Records read before a failure stay in the holder. Throws as described above,
  /// also as soon as the contents inflated (replaced ones included, and those already in the holder) exceed
  /// maxTotalSize.
  void load(ByteView bundle);

  /// The content of record `id` as text: the bytes before the first zero byte as UTF-8, U+FFFD for each
  /// malformed sequence; none when the holder has no such record.
  std::optional<std::string> getFileAsString(std::int32_t id) const;

  /// Calls `visit` with each record of `bundle` in order, inflating one record at a time; only one record's
  /// content is held at once. Throws as load does (maxTotalSize does not apply).
  static void forEachRecord(ByteView bundle, const std::function<void(std::int32_t id, Bytes content)> &visit,
                            Limits limits = {});

  /// Checks `bundle` as load would, but keeps no content except record 0's: the result holds each other
  /// record's place inside `bundle` (a later record with an id replacing an earlier one), to be inflated when
  /// needed with inflateTo, and the last record 0 as inflated, or a note that it passed `maxHeadSize`. The
  /// check stops at the first frame that cannot be valid and as soon as the contents inflated pass maxTotalSize.
  /// Large bundles are checked on several threads, and then of several faults the first in order that was found
  /// is reported (on one thread, load's failure); when the threads cannot be started, throws
  /// ThreadStartException instead. A record's content is held to at most 4 GiB - 1 whatever maxRecordSize says.
  static helpers::BundleRecords index(ByteView bundle, Limits limits = {},
                                      std::uint64_t maxHeadSize = kBundleMaxContentSize);

  /// Checks the framing of a bundle while it arrives, by the rules of index: the bytes are taken in piece by
  /// piece (split anywhere), only the frame headers and the first two bytes of each record's data are read,
  /// and the first frame that cannot be valid, whatever follows, refuses the bundle. A reply that begins with
  /// the service's text envelope ("$@:") is no bundle and is let through unchecked. Whether the data inflates
  /// and whether the bundle ends on a frame's end are left to index.
  class FrameCheck {
  public:
    /// Takes the next piece; false once the bytes taken in cannot begin a bundle, then for every later piece.
    bool accept(ByteView piece);
    /// Why the bytes cannot begin a bundle, as index throws it; null while they can.
    std::exception_ptr failure() const { return failure_; }

  private:
    enum class Stage { Version, Header, DataStart, Data, Envelope, Refused };

    bool refuse(std::exception_ptr why);

    Stage stage_ = Stage::Version;
    std::uint64_t taken_ = 0;
    // The bytes of the field being read (the version, a header or a record's first two bytes) so far.
    std::array<std::uint8_t, 8> field_{};
    std::size_t fieldSize_ = 0;
    std::uint32_t offset_ = 0;
    std::int32_t length_ = 0;
    std::int32_t id_ = 0;
    std::uint64_t dataLeft_ = 0;
    std::exception_ptr failure_;
  };

  /// Receives inflated content piece by piece, in order.
  using Sink = std::function<void(ByteView piece)>;

  /// Inflates one zlib stream into `sink` in pieces of at most kStreamPiece bytes; returns the content's size.
  /// Fails as inflate does; pieces already handed over stay handed over.
  static std::uint64_t inflateTo(ByteView compressed, std::uint64_t maxSize, const Sink &sink);
  static constexpr std::size_t kStreamPiece = 262'144;

  /// The big-endian 32-bit integer at `pointer`, which then moves 4 bytes on. Throws std::out_of_range when
  /// fewer than 4 bytes remain.
  static std::int32_t readFromArray(ByteView bytes, DataPointer &pointer);

  /// The content of one zlib stream (bytes after the stream's end are ignored). Throws std::runtime_error for
  /// damaged, truncated or empty data and for content larger than `maxSize`.
  static Bytes inflate(ByteView compressed, std::uint64_t maxSize);

private:
  helpers::DataHolder &holder_;
  Limits limits_;
};

} // namespace cli::platform::io
