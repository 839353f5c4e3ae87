/*
 * Builds the field table of one transformation rule. No field has a normaliser, so operations must
 * already arrive as an array of texts, the shape TransformationsSerializer produces.
 */
#include "cli/config/TransformationRule.hpp"

namespace cli::config {

const tools::records::RecordDescription<TransformationRule> &TransformationRule::description() {
  static const auto description = tools::records::RecordDescription<TransformationRule>(
                                      "TransformationRule", "com.parlento.cli.config.TransformationRule")
                                      .field("name", &TransformationRule::name)
                                      .field("source", &TransformationRule::source)
                                      .field("operations", &TransformationRule::operations);
  return description;
}

} // namespace cli::config
