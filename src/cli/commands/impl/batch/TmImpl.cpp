/*
 * Runs `batch tm` through the shared batch procedure. The constructor groups the common options
 * into a BatchTarget, query turns the remaining flags into the start request's query, and process
 * passes the translation memory path and texts to runBatchOperation.
 */
#include "cli/commands/impl/batch/TmImpl.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::commands::impl::batch {

TmImpl::TmImpl(std::string url, std::string config, std::optional<std::string> keyFile,
               std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string lang, bool approve,
               std::string sourceProjects, bool allSources, bool externalOnly, bool waitingForReview, bool deprecated,
               bool hidden, std::string phrases, std::optional<std::string> branch)
    : target_{std::move(url),     std::move(config), std::move(keyFile), std::move(writeKey),
              std::move(readKey), std::move(lang),   std::move(branch)},
      approve_(approve), sourceProjects_(std::move(sourceProjects)), allSources_(allSources),
      externalOnly_(externalOnly), waitingForReview_(waitingForReview), deprecated_(deprecated), hidden_(hidden),
      phrases_(std::move(phrases)) {}

// Parameters are appended in a fixed order. With approve true, blank sourceProjects, phrases "all"
// and the other flags false, the query is
// "?review=false&allSources=false&externalOnly=false&existingTranslation=false&deprecated=false&hidden=false".
std::string TmImpl::query() const {
  BatchQuery query;
  query.add("review", !approve_);
  if (!platform::unicode::isBlank(sourceProjects_)) {
    query.add("sourceProjects", sourceProjects_);
  }
  query.add("allSources", allSources_).add("externalOnly", externalOnly_).add("existingTranslation", waitingForReview_);
  // Here the phrases travel as a query parameter and only when not exactly "all"; no phrases
  // header is sent.
  if (phrases_ != "all") {
    query.add("phrases", phrases_);
  }
  return query.add("deprecated", deprecated_).add("hidden", hidden_).text();
}

void TmImpl::process() const {
  // No source language is resolved, so the query lambda ignores the id it receives.
  runBatchOperation(target_, BatchOperation{.startLine = platform::LineText("Applying translation memory for '") +
                                                         target_.lang + "'...",
                                            .path = "/v2/phrases/qavo",
                                            .failureText = "TM operation failed.",
                                            .summaryPrefix = "Translation memory completed: ",
                                            .sourceLang = "",
                                            .query = [this](const std::string &) { return query(); },
                                            .phrasesHeader = std::nullopt});
}

} // namespace cli::commands::impl::batch
