#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstdint>
#include <map>

namespace cli::platform::helpers {

/// The records of a received bundle: record id to decompressed content. Filled by TmpFileReader::load.
struct DataHolder {
  std::map<std::int32_t, Bytes> data;
};

} // namespace cli::platform::helpers
