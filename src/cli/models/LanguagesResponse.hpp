#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <string>

namespace cli::models {

/// One language of the project with its phrase statistics, as the service lists them. All keys are required.
struct LanguagesResponse {
  std::int16_t id = 0;
  bool isSource = false;
  std::string code;
  std::string name;
  std::int32_t total = 0;
  std::int32_t review = 0;
  std::int32_t current = 0;
  std::int32_t sourceChanged = 0;
  std::int32_t needImprovement = 0;
  bool published = false;

  bool operator==(const LanguagesResponse &) const = default;
  static const tools::records::RecordDescription<LanguagesResponse> &description();
};

} // namespace cli::models
