/*
 * Holds the shared steps of the batch phrase operations. BatchQuery builds the query string, and
 * batchHeaders and batchSummary format the start request and the final line. runBatchOperation
 * loads the configuration and resolves the language ids. It then starts the operation with one
 * PUT, polls the returned id until completion and prints the counters. Every failure goes to
 * ExceptionProcessor.
 */
#include "cli/commands/impl/batch/BatchOperation.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/models/BatchResult.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Polling.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl::batch {

BatchQuery &BatchQuery::add(const std::string &key, const std::string &value) {
  // Keys are appended as given, unencoded. add("type", "a b") then add("hidden", false) yields
  // "?type=" plus the encoded value, then "&hidden=false".
  text_ += text_.empty() ? "?" : "&";
  text_ += key;
  text_ += "=";
  // Option values are the user's text: a bare "&", "=" or "#" would add parameters or cut off the query.
  text_ += platform::http::Http::encodeQueryValue(value);
  return *this;
}

BatchQuery &BatchQuery::add(const std::string &key, bool value) {
  return add(key, std::string(value ? "true" : "false"));
}

platform::http::Headers batchHeaders(std::int16_t languageId, const std::optional<std::string> &phrasesHeader,
                                     const std::string &branch) {
  // The language travels as its numeric id in decimal. A present phrases value is sent even when
  // empty, while a blank branch is left out.
  platform::http::Headers headers{{"X-Parlento-Lang", std::to_string(languageId)}};
  if (phrasesHeader) {
    headers.emplace_back("X-Parlento-Phrases", *phrasesHeader);
  }
  if (!platform::unicode::isBlank(branch)) {
    headers.emplace_back("X-Parlento-Branch", branch);
  }
  return headers;
}

platform::LineText batchSummary(const platform::LineText &prefix, std::int32_t processed, std::int32_t errors,
                                std::int32_t skipped) {
  // With prefix "Approve completed: " and 10, 0, 2 the line is "Approve completed: 10 processed, 0
  // errors, 2 skipped.".
  return prefix + std::to_string(processed) + " processed, " + std::to_string(errors) + " errors, " +
         std::to_string(skipped) + " skipped.";
}

void runBatchOperation(const BatchTarget &target, const BatchOperation &operation) {
  try {
    const config::Config config = config::Config::load(
        tools::joinPath(GLOBAL_WORKING_DIR, target.config), target.keyFile, target.writeKey, target.readKey,
        config::ConfigRequirements{.writeKey = true, .readKey = false, .configFile = false}, {});
    const std::string &key = config.writeKey;
    const std::string branch = tools::selectBranch(config.branch, target.branch);
    // The phrases value is checked before any request, so an unsendable list stops the operation
    // before the service is contacted.
    tools::requireSendableInHeader(operation.phrasesHeader.value_or(""), "list of phrases");

    line("Resolving language...", {"mt"});
    const std::int16_t languageId = tools::resolveLanguageId(target.url, key, target.lang, branch);
    std::string sourceLangId;
    if (!platform::unicode::isBlank(operation.sourceLang)) {
      // The source language is resolved only after the target one, and only when named; its id is
      // passed to the query as decimal text.
      sourceLangId = std::to_string(tools::resolveLanguageId(target.url, key, operation.sourceLang, branch));
    }

    line(operation.startLine, {"mt", "mb"});
    const platform::http::TextResponse reply =
        platform::http::Http().putText(target.url + operation.path + operation.query(sourceLangId), key,
                                       batchHeaders(languageId, operation.phrasesHeader, branch));
    tools::requireReply(reply);
    // The body is trimmed before parsing, and a missing body is parsed as "".
    const auto started = tools::records::fromJson<models::BatchResult>(platform::unicode::trim(reply.body.value_or("")),
                                                                       tools::preparedJson());
    if (!started.result) {
      // The service's own message is preferred; the operation's failureText is used only when the
      // service gave none.
      throw exceptions::HttpException(started.message ? platform::LineText::composedByService(*started.message)
                                                      : platform::LineText(operation.failureText));
    }
    if (!started.id) {
      // The service said it started but gave nothing to poll; no message of ours would explain more.
      throw exceptions::ParlentoException();
    }

    line("Operation started. Waiting for completion...", {"mt"});
    // Blocks until pollForResult returns the final counters for the started id.
    const models::ProgressResult finished = tools::pollForResult(target.url, key, *started.id);
    lineSuccess(batchSummary(operation.summaryPrefix, finished.processed, finished.errors, finished.skipped),
                {"mt", "mb"});
    if (finished.lastError) {
      lineWarn(platform::LineText("Last error: ") + *finished.lastError);
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl::batch
