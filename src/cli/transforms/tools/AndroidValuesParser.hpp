#pragma once

#include "cli/platform/Regex.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::transforms::tools {

/// Decides whether one dash-separated piece of an Android values folder name ("values-en-rUS-v21") is a
/// resource qualifier, and so neither a language nor a region.
class AndroidValuesParser {
public:
  /// The qualifier table, 55 rows in test order; "<N>" stands for a decimal number.
  static const std::vector<std::string> &defaultQualifierPatterns();
  /// The shared parser over the full table.
  static const AndroidValuesParser &instance();

  /// A parser over the given rows (as in the table). Rows are compiled here, once.
  explicit AndroidValuesParser(std::vector<std::string> qualifierPatterns);

  /// The rows this parser tests, in order.
  const std::vector<std::string> &qualifierPatterns() const noexcept { return qualifierPatterns_; }
  /// True when `part` matches a row: a "<N>" row as a pattern over the whole piece as written, any other row
  /// when it equals the piece in lower case. Never throws for any input.
  bool isQualifier(std::string_view part) const;

private:
  struct Row {
    std::string literal;
    std::optional<platform::Regex> pattern;
  };

  std::vector<std::string> qualifierPatterns_;
  std::vector<Row> rows_;
};

} // namespace cli::transforms::tools
