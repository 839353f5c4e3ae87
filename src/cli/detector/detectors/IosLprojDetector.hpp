#pragma once

#include "cli/detector/detectors/AbstractSpecificDetector.hpp"

namespace cli::detector::detectors {

/// iOS folders named "<code>.lproj": "ios/zh-Hans.lproj" gives "zh", script "Hans", path "ios/Base.lproj".
class IosLprojDetector : public AbstractSpecificDetector {
public:
  std::optional<DetectResult> detect(std::string_view path, bool isFile) const override;
};

} // namespace cli::detector::detectors
