#pragma once

#include "cli/detector/detectors/AbstractSpecificDetector.hpp"

namespace cli::detector::detectors {

/// Android resource folders with a "b+" language tag: "values-b+sr+Latn" gives "sr", script "Latn", and the
/// path with "-b+sr+Latn" removed.
class AndroidBcpSpecificDetector : public AbstractSpecificDetector {
public:
  std::optional<DetectResult> detect(std::string_view path, bool isFile) const override;
};

} // namespace cli::detector::detectors
