#pragma once

#include "cli/models/DownloadFile.hpp"
#include "cli/models/UploadFile.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/validations/ConfigStringBuilder.hpp"

#include <functional>
#include <string>

namespace cli::validations {

/// Whether a file description holds the file's language ("lang=...").
enum class WithLang { No, Yes };
/// Whether an upload entry's description holds its group and features.
enum class WithGroupAndFeatures { No, Yes };

/// One-line descriptions of file entries for messages: "key=value" items joined by ", ", blank values left out.
/// The values are names from outside, so each description stays on its line.
class PrintTools {
public:
  /// Runs `block` on a new builder and returns its text (possibly empty).
  /// How messages show an entry's language: "inherited" reads "app's source language (inherited)".
  static platform::LineText shownLanguage(const std::string &lang);

  static platform::LineText buildFileConfig(const std::function<void(ConfigStringBuilder &)> &block);

  /// An upload entry: lang, path, file, module, library, buildType, productFlavors, group, type, features. The
  /// language is shown as `shownLanguage` shows it; the type is the entry's own, not its remap's.
  static platform::LineText getFileConfig(const models::UploadFile &file, WithLang withLang,
                                          WithGroupAndFeatures withGroupAndFeatures);

  /// A project file: lang, path, file, module, library, buildType, productFlavors, type (the first of its
  /// types; no type item when it has none).
  static platform::LineText getFileConfig(const models::DownloadFile &file, WithLang withLang);
};

} // namespace cli::validations
