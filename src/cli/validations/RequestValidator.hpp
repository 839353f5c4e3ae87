#pragma once

#include "cli/models/DownloadResponse.hpp"
#include "cli/models/OutputFile.hpp"
#include "cli/models/UploadFile.hpp"
#include "cli/platform/LineText.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace cli::validations {

/// Checks an upload batch against itself and against the project before it is sent: no two local files may be
/// uploaded with identical parameters and the same language, and every translation needs a source-language file
/// with the same parameters in the batch or on the service. Stateless; prints nothing.
class RequestValidator {
public:
  /// The outcome: `result` true for a valid batch; otherwise `message` explains the first problem found (several
  /// lines, ending with a line break).
  struct ValidationResult {
    bool result = true;
    platform::LineText message;

    friend bool operator==(const ValidationResult &, const ValidationResult &) = default;
    /// "ValidationResult(result=<true|false>, message=<message>)".
    std::string toString() const;
  };

  /// One batch file as the duplicate check sees it; equal when `lang` and `fullPath` are equal.
  struct LangAndFile {
    std::string lang;     ///< the entry's language, lower-cased and trimmed
    std::string fullPath; ///< the local file's path
    models::UploadFile uploadFile;

    friend bool operator==(const LangAndFile &left, const LangAndFile &right) {
      return left.lang == right.lang && left.fullPath == right.fullPath;
    }
    /// "LangAndFile(lang=<lang>, fullPath=<fullPath>, uploadFile=<the entry's text form>)".
    std::string toString() const;
  };

  /// Runs the duplicate-language check, then (when that passes) the missing-source check.
  static ValidationResult validate(const std::vector<models::OutputFile> &batch,
                                   const models::DownloadResponse &project);

  /// The normalised code of a language written as one text: "inherited" and "xx" (after trimming) unchanged,
  /// anything else through the file-name language parser, in lower case ("en-US" gives "en-us", a text without
  /// a code "unknown").
  static std::string normalizeLanguage(std::string_view code);
  /// The normalised code of a language given in parts: "inherited" and "xx" unchanged, else "language-script-
  /// region" (parts present only when not blank) in lower case ("zh", "TW", "Hant" give "zh-hant-tw").
  static std::string normalizeLanguage(std::string_view language, std::string_view region, std::string_view script);
};

} // namespace cli::validations
