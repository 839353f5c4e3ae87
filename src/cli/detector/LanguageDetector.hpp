#pragma once

#include "cli/detector/DetectResult.hpp"
#include "cli/detector/detectors/AbstractSpecificDetector.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace cli::detector {

/// Finds a language code (language, optionally script and region) in the parent directory path of a
/// localizable file or in its file name, and returns it with the path or name from which it has been cut:
/// "locales/en/x" gives "en" and "locales/folder/x", "de.json" gives "de" and "file.json".
class LanguageDetector {
public:
  /// The value that stands for a failed detection wherever a detected value is expected.
  static constexpr std::string_view failureMarker = ":autodetect-failed";

  /// The shared instance.
  static const LanguageDetector &instance();

  /// The platform folder detectors asked first, in order: Android "b+" folders, other Android values folders,
  /// iOS .lproj folders.
  const std::vector<std::unique_ptr<detectors::AbstractSpecificDetector>> &detectors() const noexcept {
    return detectors_;
  }

  /// The code in `input`, a directory path (isFile false) or a file name (isFile true): the first answer of a
  /// platform detector (authoritative), else the result of the token scan; absent when no known language is
  /// found. Positions count characters, so text of any script keeps its place. Never throws for any input.
  std::optional<DetectResult> detectLanguage(std::string_view input, bool isFile) const;

private:
  struct ScanState {
    std::u32string language;
    std::u32string region;
    std::u32string script;
    long languagePosition = -1;
    long regionPosition = -1;
    long scriptPosition = -1;
    bool chainOpen = false;
  };

  LanguageDetector();

  /// One step of the token scan: classifies `token` (at `position` in the scan text) and updates `state`.
  static void processInput(ScanState &state, const std::u32string &token, long position,
                           const std::unordered_set<std::string> &languages);

  std::vector<std::unique_ptr<detectors::AbstractSpecificDetector>> detectors_;
};

} // namespace cli::detector
