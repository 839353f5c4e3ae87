#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace cli::detector::detectors {

/// One segment of a path and its byte offset in the path.
struct PathSegment {
  std::string_view text;
  std::size_t offset = 0;
};

/// The segments of `path` between "/" and "\" separators, empty ones kept ("" gives one empty segment).
std::vector<PathSegment> splitPathSegments(std::string_view path);

/// The first segment of `path` that starts with "values-" (an Android resource folder with qualifiers); absent
/// when there is none.
std::optional<PathSegment> findValuesFolder(std::string_view path);

} // namespace cli::detector::detectors
