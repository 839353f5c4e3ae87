#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// One conversion action; encoded as the body of its conversion request, `type` always present.
struct ConversionOutput {
  std::string group;
  std::vector<std::vector<std::string>> conditions;
  bool stop = false;
  std::string output;
  tools::records::OrderedMap<std::string> langAliases;
  tools::records::OrderedMap<std::vector<std::string>> langExpansions;
  std::string keySeparator = ".";
  std::vector<std::string> includeKeys;
  std::vector<std::string> excludeKeys;
  tools::records::OrderedMap<std::string> replacements;
  std::optional<std::string> changeExtension;
  std::string type;
  std::optional<std::string> arrayType;
  std::optional<std::string> pluralType;
  std::optional<bool> forcePluralType;
  std::optional<bool> forceArrayType;
  std::optional<bool> filterStrings;
  std::optional<bool> filterArrays;
  std::optional<bool> filterPlurals;
  tools::records::OrderedMap<std::string> params;

  friend bool operator==(const ConversionOutput &, const ConversionOutput &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<ConversionOutput> &description();
};

} // namespace cli::config
