#pragma once

#include <string_view>

namespace cli::commands::impl::branch {

/// True when `left` sorts before `right` by UTF-16 code unit, the order of the service's own listings (it
/// differs from UTF-8 byte order for characters beyond U+FFFF against those from U+E000 to U+FFFF).
bool utf16Less(std::string_view left, std::string_view right);

} // namespace cli::commands::impl::branch
