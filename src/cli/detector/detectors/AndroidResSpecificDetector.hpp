#pragma once

#include "cli/detector/detectors/AbstractSpecificDetector.hpp"
#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include <string>
#include <vector>

namespace cli::detector::detectors {

/// Android resource folders with a language qualifier and an optional "r" region qualifier among other
/// qualifiers: "res/values-en-rUS-v21" gives "en", region "US", path "res/values-v21".
class AndroidResSpecificDetector : public AbstractSpecificDetector {
public:
  /// A detector that skips the pieces matching `qualifierPatterns` (rows as in the Android qualifier table).
  explicit AndroidResSpecificDetector(std::vector<std::string> qualifierPatterns);

  /// The qualifier rows this detector skips.
  const std::vector<std::string> &qualifierPatterns() const noexcept { return qualifiers_.qualifierPatterns(); }

  std::optional<DetectResult> detect(std::string_view path, bool isFile) const override;

private:
  transforms::tools::AndroidValuesParser qualifiers_;
};

} // namespace cli::detector::detectors
