#pragma once

#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <string>
#include <vector>

namespace cli::config::validation::schema {

/// The top-level JSON Schema document of the configuration file. Its encoder always writes every key but
/// "properties" and "definitions", which it leaves out when they are empty unless the settings write defaults.
struct Schema {
  std::string schema;
  std::string id;
  std::string type;
  tools::records::OrderedMap<std::string> defaultValue;
  std::string title;
  std::string description;
  std::vector<std::string> required;
  bool additionalProperties = false;
  tools::records::OrderedMap<tools::json::JsonElement> properties;
  tools::records::OrderedMap<tools::records::OrderedMap<tools::json::JsonElement>> definitions;
  tools::json::JsonElement patternProperties;

  bool operator==(const Schema &) const = default;
  static const tools::records::RecordDescription<Schema> &recordDescription();
};

} // namespace cli::config::validation::schema
