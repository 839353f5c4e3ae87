#pragma once

#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <string>
#include <vector>

namespace cli::models {

/// The service's reply to the schema request: for each enumerated type of the configuration model, its id and
/// its allowed values, both in the reply's order.
struct SchemaResponse {
  tools::records::OrderedMap<std::vector<std::string>> enums;

  bool operator==(const SchemaResponse &) const = default;
  static const tools::records::RecordDescription<SchemaResponse> &description();
};

} // namespace cli::models
