/*
 * Builds the request headers from the batch and runs the two read-key requests made before an
 * upload: the verify call, whose reply must be exactly "OK", then the project fetch, whose JSON
 * body is parsed and matched against the configured project. `verify` wraps `fetchAndCheck` so
 * that HTTP, connection and refused-header failures and memory exhaustion pass through unchanged.
 * Any other failure becomes an UploadException that keeps it as its cause. The header helpers
 * collect values in order of first appearance and leave out a list whose joined text is blank.
 */
#include "cli/commands/impl/upload/UploadVerifier.hpp"

#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace cli::commands::impl::upload {
namespace {

namespace unicode = platform::unicode;
using exceptions::ConnectionException;
using exceptions::HttpException;
using exceptions::UploadException;

// Linear search keeps first-appearance order and drops repeats, so each list holds every value
// once.
void addOnce(std::vector<std::string> &items, const std::string &item) {
  if (std::find(items.begin(), items.end(), item) == items.end()) {
    items.push_back(item);
  }
}

// The separator goes only between items, found by comparing addresses with the first element. For
// example, {"en","de"} gives "en^de", {"","json"} gives "^json", and an empty list gives "".
std::string joinWithCaret(const std::vector<std::string> &items) {
  std::string text;
  for (const auto &item : items) {
    if (&item != &items.front()) {
      text += '^';
    }
    text += item;
  }
  return text;
}

void addBranch(platform::http::Headers &headers, const std::string &branch) {
  if (!unicode::isBlank(branch)) {
    headers.emplace_back("X-Parlento-Branch", branch);
  }
}

// The header is omitted only when the joined text is blank. A batch with no typed files has types
// {""}, which joins to "" and sends no X-Parlento-Types, while {"","json"} still sends "^json".
void addJoined(platform::http::Headers &headers, std::string name, const std::vector<std::string> &items) {
  std::string joined = joinWithCaret(items);
  if (!unicode::isBlank(joined)) {
    headers.emplace_back(std::move(name), std::move(joined));
  }
}

// Takes the last path segment: a URL without '/' comes back whole, and one ending in '/' gives "".
std::string slugOf(const std::string &projectUrl) {
  const auto slash = projectUrl.rfind('/');
  return slash == std::string::npos ? projectUrl : projectUrl.substr(slash + 1);
}

} // namespace

UploadVerifier::UploadVerifier(std::string url, std::string project, bool quiet)
    : url_(std::move(url)), project_(std::move(project)), quiet_(quiet) {}

platform::http::Headers UploadVerifier::verificationHeaders(const std::string &branch,
                                                            const std::vector<models::OutputFile> &files) {
  std::vector<std::string> languages;
  std::vector<std::string> types;
  std::vector<std::pair<std::string, std::vector<std::string>>> features;
  for (const models::OutputFile &output : files) {
    const models::UploadFile &entry = output.data;
    addOnce(languages, entry.lang);
    // A file without a type contributes "", so a mixed batch sends an empty item in the types
    // header.
    addOnce(types, entry.type.value_or(""));
    // Features are grouped by type, so the features of an untyped file are not sent.
    if (!entry.type || !entry.features) {
      continue;
    }
    for (const std::string &feature : *entry.features) {
      if (unicode::isBlank(feature)) {
        continue;
      }
      // Finding the group by linear search keeps types in first-appearance order. For example,
      // "json" files with features {a,b} and then {a,c} give one group ("json", {a,b,c}).
      auto set = std::find_if(features.begin(), features.end(),
                              [&](const auto &candidate) { return candidate.first == *entry.type; });
      if (set == features.end()) {
        features.emplace_back(*entry.type, std::vector<std::string>{feature});
      } else {
        addOnce(set->second, feature);
      }
    }
  }

  platform::http::Headers headers;
  addBranch(headers, branch);
  addJoined(headers, "X-Parlento-Langs", languages);
  addJoined(headers, "X-Parlento-Types", types);
  // One header per type, its name built from the type, e.g. X-Parlento-Features-json: a^b^c.
  for (const auto &[type, items] : features) {
    addJoined(headers, "X-Parlento-Features-" + type, items);
  }
  return headers;
}

models::DownloadResponse UploadVerifier::verify(const std::string &readKey, const std::string &branch,
                                                const std::vector<models::OutputFile> &files) const {
  try {
    return fetchAndCheck(readKey, branch, files);
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    // The replacement keeps the failure as its cause, so the trace of --allow-exceptions shows it where the run
    // ends.
    const std::exception_ptr failure = std::current_exception();
    // Rethrowing inside a nested try sorts the pending exception by type; bad_alloc was already
    // passed on above.
    try {
      throw;
    } catch (const HttpException &) {
      throw;
    } catch (const ConnectionException &) {
      throw;
    } catch (const platform::http::RefusedHeaderException &) {
      throw;
    } catch (...) {
      throw UploadException("The connection to the Parlento servers has failed.", failure);
    }
  }
}

models::DownloadResponse UploadVerifier::fetchAndCheck(const std::string &readKey, const std::string &branch,
                                                       const std::vector<models::OutputFile> &files) const {
  const platform::http::Headers headers = verificationHeaders(branch, files);
  if (!quiet_) {
    line("Verifying...", {"mt", "mb"});
  }
  const platform::http::Http http;
  const platform::http::TextResponse verification = http.getText(url_ + "/v2/verify", readKey, headers);
  tools::requireReply(verification);
  const std::string reply = verification.body.value_or("");
  // The comparison does not trim, and a missing body becomes "", so it also fails here; the
  // service's reply is shown with the lines it composed.
  if (reply != "OK") {
    throw ConnectionException(platform::LineText("Pre-upload verification failed:\n") +
                              platform::LineText::composedByService(reply));
  }

  // The project request carries only the branch header, not the batch's lists.
  platform::http::Headers projectHeaders;
  addBranch(projectHeaders, branch);
  const platform::http::TextResponse projectReply = http.getText(url_ + "/v2/project", readKey, projectHeaders);
  // The returned fields are not used; the body is read directly below.
  tools::processHttpResponseData(projectReply);
  const std::string body = projectReply.body.value_or("");
  // A body of only whitespace counts as empty and is rejected before parsing.
  const std::string_view text = unicode::trim(body);
  if (text.empty()) {
    throw UploadException("Validation data downloaded from the Parlento servers are invalid.");
  }
  models::DownloadResponse project;
  // A parse failure becomes UploadException with the parse error as its cause. Because
  // UploadException is not passed through by verify, it is wrapped once more there.
  try {
    project = tools::records::fromJson<models::DownloadResponse>(text, tools::preparedJson());
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw UploadException("Validation data downloaded from the Parlento servers are invalid.",
                          std::current_exception());
  }

  // A blank configured project skips the match. Otherwise, ID or slug may match; e.g. "my-app"
  // matches a project URL ending in "/my-app".
  if (!unicode::isBlank(project_)) {
    const std::string slug = slugOf(project.projectUrl);
    if (project_ != project.projectId && project_ != slug) {
      throw UploadException(platform::LineText("Provided write and read keys don't match the given project slug `") +
                            slug + "` nor ID `" + project.projectId + "`.");
    }
  }
  return project;
}

} // namespace cli::commands::impl::upload
