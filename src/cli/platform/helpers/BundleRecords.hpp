#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstdint>
#include <unordered_map>

namespace cli::platform::helpers {

/// The records of a received bundle, still compressed: record id to its zlib data inside the bundle, which
/// must outlive this. Filled by TmpFileReader::index, which has checked every record already, so a record is
/// inflated only when its content is needed.
struct BundleRecords {
  struct Record {
    /// The zlib data.
    ByteView compressed;
    /// The size of the content, known from the check.
    std::uint64_t size = 0;
  };
  std::unordered_map<std::int32_t, Record> data;
  /// The largest content a record may have; inflating a record checks it again.
  std::uint64_t maxRecordSize = 0;
};

} // namespace cli::platform::helpers
