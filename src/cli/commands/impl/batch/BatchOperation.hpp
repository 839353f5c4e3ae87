#pragma once

#include "cli/platform/LineText.hpp"
#include "cli/platform/http/Http.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The procedure shared by the batch phrase operations (approve, machine translation, translation memory): load
// the configuration, resolve the language, start the operation with one PUT, poll until it has finished and
// print its summary.
namespace cli::commands::impl::batch {

/// A query string: the first key after "?", every later one after "&"; values are appended percent-encoded
/// (Http::encodeQueryValue), booleans as "true" or "false".
class BatchQuery {
public:
  BatchQuery &add(const std::string &key, const std::string &value);
  BatchQuery &add(const std::string &key, bool value);
  const std::string &text() const { return text_; }

private:
  std::string text_;
};

/// Where an operation runs and with which keys; the values of the group's shared options and --lang.
struct BatchTarget {
  std::string url;
  std::string config;
  std::optional<std::string> keyFile;
  std::optional<std::string> writeKey;
  std::optional<std::string> readKey;
  std::string lang;
  std::optional<std::string> branch;

  bool operator==(const BatchTarget &) const = default;
};

/// What one kind of operation changes in the shared procedure.
struct BatchOperation {
  /// Printed after the language is resolved.
  platform::LineText startLine;
  /// Appended to the endpoint, before the query.
  std::string path;
  /// The message of the failure when the service refuses the operation without a message of its own.
  std::string failureText;
  /// Printed before the counters of the final state.
  platform::LineText summaryPrefix;
  /// A second language looked up after the target one (blank: none); its id is handed to `query` as decimal text.
  std::string sourceLang;
  /// The query string, given the source language's id text ("" when there is no source language).
  std::function<std::string(const std::string &sourceLangId)> query;
  /// The "X-Parlento-Phrases" header value, when the operation sends one.
  std::optional<std::string> phrasesHeader;
};

/// The request headers: the language id, the phrases header when given, the branch when it is not blank.
platform::http::Headers batchHeaders(std::int16_t languageId, const std::optional<std::string> &phrasesHeader,
                                     const std::string &branch);

/// The summary line: prefix, then "<processed> processed, <errors> errors, <skipped> skipped.".
platform::LineText batchSummary(const platform::LineText &prefix, std::int32_t processed, std::int32_t errors,
                                std::int32_t skipped);

/// Runs the whole operation with the configuration's write key. Every failure is handed to ExceptionProcessor;
/// nothing is thrown and nothing is sent after a failure.
void runBatchOperation(const BatchTarget &target, const BatchOperation &operation);

} // namespace cli::commands::impl::batch
