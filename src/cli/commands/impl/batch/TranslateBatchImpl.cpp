/*
 * Runs `batch translate` through the shared batch procedure. The constructor groups the common
 * options into a BatchTarget, and query builds the start request's query from the engine and
 * flags. process names the source language so that runBatchOperation resolves it and hands its id
 * back to query.
 */
#include "cli/commands/impl/batch/TranslateBatchImpl.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::commands::impl::batch {

TranslateBatchImpl::TranslateBatchImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                                       std::optional<std::string> writeKey, std::optional<std::string> readKey,
                                       std::string lang, std::string engine, bool approve, bool sourceChanged,
                                       bool waitingForReview, std::string sourceLang, bool deprecated, bool hidden,
                                       std::string phrases, std::optional<std::string> branch)
    : target_{std::move(url),     std::move(config), std::move(keyFile), std::move(writeKey),
              std::move(readKey), std::move(lang),   std::move(branch)},
      engine_(std::move(engine)), approve_(approve), sourceChanged_(sourceChanged), waitingForReview_(waitingForReview),
      sourceLang_(std::move(sourceLang)), deprecated_(deprecated), hidden_(hidden), phrases_(std::move(phrases)) {}

// With engine "e", approve false, no source language, phrases "all" and the other flags false, the
// query is
// "?engine=e&review=true&sourceChanged=false&existingTranslation=false&deprecated=false&hidden=false".
std::string TranslateBatchImpl::query(const std::string &sourceLangId) const {
  BatchQuery query;
  query.add("engine", engine_)
      .add("review", !approve_)
      .add("sourceChanged", sourceChanged_)
      .add("existingTranslation", waitingForReview_);
  if (!platform::unicode::isBlank(sourceLang_)) {
    // Sends the resolved numeric id, not the language code. The blank test matches the one in
    // runBatchOperation, so the id is present whenever this branch runs.
    query.add("sourceLang", sourceLangId);
  }
  // The phrases are a query parameter, added only when not exactly "all".
  if (phrases_ != "all") {
    query.add("phrases", phrases_);
  }
  return query.add("deprecated", deprecated_).add("hidden", hidden_).text();
}

void TranslateBatchImpl::process() const {
  // sourceLang_ is passed as is; a blank value makes runBatchOperation skip the second lookup and
  // pass "" to the query.
  runBatchOperation(target_, BatchOperation{.startLine = platform::LineText("Translating phrases for '") +
                                                         target_.lang + "' with engine '" + engine_ + "'...",
                                            .path = "/v2/phrases/translate",
                                            .failureText = "Translate operation failed.",
                                            .summaryPrefix = "Translation completed: ",
                                            .sourceLang = sourceLang_,
                                            .query = [this](const std::string &id) { return query(id); },
                                            .phrasesHeader = std::nullopt});
}

} // namespace cli::commands::impl::batch
