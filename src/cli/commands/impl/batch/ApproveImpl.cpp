/*
 * Runs `batch approve` through the shared batch procedure. The constructor groups the common
 * options into a BatchTarget, query and phrasesHeader derive the request's parts, and process
 * hands them to runBatchOperation with the approve path and texts.
 */
#include "cli/commands/impl/batch/ApproveImpl.hpp"

namespace cli::commands::impl::batch {

ApproveImpl::ApproveImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                         std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string lang,
                         std::string type, bool allVersions, bool processApproved, bool deprecated, bool hidden,
                         std::string phrases, std::optional<std::string> branch)
    : target_{std::move(url),     std::move(config), std::move(keyFile), std::move(writeKey),
              std::move(readKey), std::move(lang),   std::move(branch)},
      type_(std::move(type)), allVersions_(allVersions), processApproved_(processApproved), deprecated_(deprecated),
      hidden_(hidden), phrases_(std::move(phrases)) {}

std::string ApproveImpl::query() const {
  // newOnly is the inverse of allVersions: with allVersions false and the flags false, with type
  // "x", the query is "?type=x&newOnly=true&processApproved=false&deprecated=false&hidden=false".
  return BatchQuery()
      .add("type", type_)
      .add("newOnly", !allVersions_)
      .add("processApproved", processApproved_)
      .add("deprecated", deprecated_)
      .add("hidden", hidden_)
      .text();
}

std::optional<std::string> ApproveImpl::phrasesHeader() const {
  // The comparison is exact, so "All" or " all" is still sent as a header value.
  return phrases_ == "all" ? std::nullopt : std::optional<std::string>(phrases_);
}

void ApproveImpl::process() const {
  // No source language is looked up, so the id handed to the query lambda is always "" and is
  // ignored.
  runBatchOperation(
      target_, BatchOperation{.startLine = platform::LineText("Approving translations for '") + target_.lang + "'...",
                              .path = "/v2/phrases/approve",
                              .failureText = "Approve operation failed.",
                              .summaryPrefix = "Approve completed: ",
                              .sourceLang = "",
                              .query = [this](const std::string &) { return query(); },
                              .phrasesHeader = phrasesHeader()});
}

} // namespace cli::commands::impl::batch
