/*
 * Splits a path on "/" or "\" into views with their byte offsets, so that a caller can splice a
 * changed segment back at the same place. findValuesFolder returns the first segment that starts
 * with "values-".
 */
#include "cli/detector/detectors/PathSegments.hpp"

namespace cli::detector::detectors {

std::vector<PathSegment> splitPathSegments(std::string_view path) {
  std::vector<PathSegment> segments;
  std::size_t start = 0;
  for (std::size_t index = 0; index < path.size(); ++index) {
    if (path[index] == '/' || path[index] == '\\') {
      // "res/values-en" gives ("res", 0) and ("values-en", 4); a trailing separator leaves an
      // empty last segment. The views point into the caller's string, which must outlive them.
      segments.push_back({path.substr(start, index - start), start});
      start = index + 1;
    }
  }
  segments.push_back({path.substr(start), start});
  return segments;
}

std::optional<PathSegment> findValuesFolder(std::string_view path) {
  for (const PathSegment &segment : splitPathSegments(path)) {
    if (segment.text.starts_with("values-")) {
      return segment;
    }
  }
  return std::nullopt;
}

} // namespace cli::detector::detectors
