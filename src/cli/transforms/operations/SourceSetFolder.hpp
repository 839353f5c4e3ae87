#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::transforms::operations {

/// The lower-case camel-case words of the Android source-set folder in `path`: the segment after the first
/// "/src/", else after a leading "src/" ("app/src/freeDebug/res" gives "free", "debug"). Absent when the path
/// has no such folder.
std::optional<std::vector<std::string>> sourceSetWords(std::string_view path);

} // namespace cli::transforms::operations
