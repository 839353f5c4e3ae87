#pragma once

#include "cli/detector/DetectResult.hpp"

#include <optional>
#include <string_view>

namespace cli::detector::detectors {

/// A detector of one platform's language folders (Android values folders, iOS .lproj folders).
class AbstractSpecificDetector {
public:
  virtual ~AbstractSpecificDetector() = default;

  /// The language of the folder in `path` that this detector recognises, with the path rebuilt in its
  /// language-neutral form; authoritative, file "". Absent for a file name (isFile true), when no such folder
  /// is found or when the code is not known. Never throws for any input.
  virtual std::optional<DetectResult> detect(std::string_view path, bool isFile) const = 0;
};

} // namespace cli::detector::detectors
