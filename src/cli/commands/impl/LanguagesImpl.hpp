#pragma once

#include "cli/models/LanguagesResponse.hpp"
#include "cli/platform/LineText.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl {

/// Lists the project's languages with their statistics, as a table or as CSV, optionally asking the service to
/// add languages first.
class LanguagesImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the texts of -c, -k, -w, -r follow unchanged
  /// (empty for an option not given), then the languages to add (none rather than an empty list), the text of
  /// -b and the --csv flag.
  LanguagesImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
                std::optional<std::vector<std::string>> languagesToAdd, std::string branch, bool csv);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// Prints the statistics: CSV lines when `csv` is set, else the table; an empty list prints the CSV header in
  /// total quiet mode and "No languages." otherwise.
  static void printLanguages(const std::vector<models::LanguagesResponse> &rows, bool csv);

  /// Prints one table row in the colour `rowColor`.
  static void print(const models::LanguagesResponse &row, const platform::LineText &rowColor);

  /// The CSV header line.
  static constexpr std::string_view kCsvHeader =
      "locale,total,untranslated,need_review,need_improvement,source_changed,published,source";

  /// One CSV line of `row`; the language code is quoted when it holds a comma, a double quote or a line break.
  static std::string csvLine(const models::LanguagesResponse &row);

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::optional<std::vector<std::string>> languagesToAdd_;
  std::optional<std::string> branch_;
  bool csv_;
};

} // namespace cli::commands::impl
