#pragma once

#include "cli/platform/Bytes.hpp"

#include <string>

namespace cli::platform {

/// The bytes as UTF-8 text: well-formed sequences are kept, each maximal ill-formed subpart becomes U+FFFD.
std::string decodeUtf8(ByteView bytes);

/// As decodeUtf8, for the bytes before the first zero byte (all of them when there is none).
std::string decodeUtf8UpToNul(ByteView bytes);

} // namespace cli::platform
