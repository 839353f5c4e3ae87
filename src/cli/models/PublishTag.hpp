#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>

namespace cli::models {

/// One release tag of the project as the service's tag list gives it. All keys are required; `published` may
/// hold null for a tag that has not been published yet.
struct PublishTag {
  std::string id;
  std::string name;
  std::optional<std::string> published;

  bool operator==(const PublishTag &) const = default;
  static const tools::records::RecordDescription<PublishTag> &description();
};

} // namespace cli::models
