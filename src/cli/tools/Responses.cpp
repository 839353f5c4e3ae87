#include "cli/tools/Responses.hpp"

#include "cli/Settings.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/Utf8.hpp"

#include <string_view>

namespace cli::tools {
namespace {

using exceptions::ConnectionException;
using exceptions::HttpException;

constexpr std::string_view kEnvelopeMark = "$@:";

// The service's address for help follows the program's own words.
template <std::size_t N> platform::LineText withSupport(const char (&text)[N]) {
  return platform::LineText(text) + settings::kSupportAddress;
}

platform::LineText statusMessage(std::int32_t status) {
  switch (status) {
  case 400:
    return withSupport("The request to the server has been malformed. Please contact us at ") + ".";
  case 401:
    return platform::LineText("Authorization failed! Check your read and write keys.");
  case 403:
    return platform::LineText("Requested branch cannot be found.");
  case 404:
    return platform::LineText("Data cannot be found. Is your project/tag published?");
  case 409:
    return withSupport("Another import process in progress. Please upload your data later. If this state persists, "
                       "please contact us at ") +
           ".";
  case 426:
    return platform::LineText("You are using too old version of Parlento CLI. Please update it.");
  case 500:
    return withSupport("Server error ocurred. Please contact us at ") + ".";
  case 524:
    return withSupport("Request reached the time limit specified by CloudFlare. Please contact us at ") + " for help.";
  default:
    return platform::LineText("Unknown response code ") + std::to_string(status) +
           " received from server. Please contact us at " + settings::kSupportAddress + ".";
  }
}

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (auto at = text.find("||"); at != std::string_view::npos; at = text.find("||", start)) {
    fields.emplace_back(text.substr(start, at - start));
    start = at + 2;
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

// Throws for a request that got no reply and for a status other than 200.
void requireAnswer(std::int32_t status, const std::exception_ptr &failure) {
  if (failure) {
    // No reply arrived, so nothing here is the service's doing: the transport's reason says what went wrong.
    throw ConnectionException("The connection to the Parlento servers has failed.", failure);
  }
  processHttpResponseCode(status);
}

// The one reader of the service's envelope, for text and byte replies alike: the payload of a success envelope,
// the empty list for a text that is no envelope.
std::vector<std::string> envelopePayload(std::string_view text) {
  if (!text.starts_with(kEnvelopeMark)) {
    return {};
  }
  std::vector<std::string> fields = splitFields(text);
  if (fields.size() < 2) {
    throw UnreadableReplyException("The reply of the Parlento servers could not be read: it has no status field.");
  }
  std::vector<std::string> payload(fields.begin() + 2, fields.end());
  if (fields[1].starts_with("ok_")) {
    return payload;
  }
  if (payload.empty()) {
    // A failure without its message must not pass for a success, nor be blamed on the service in words of ours.
    throw UnreadableReplyException(
        "The reply of the Parlento servers could not be read: it reports a failure without a message.");
  }
  throw HttpException(platform::LineText::composedByService(payload.front()));
}

} // namespace

UnreadableReplyException tooLargeReplyFailure() {
  return UnreadableReplyException(
      "The reply of the Parlento servers is larger than this client accepts; it was not read.");
}

void processHttpResponseCode(std::int32_t status) {
  if (status != 200) {
    throw ConnectionException(statusMessage(status));
  }
}

void requireReply(std::int32_t status, bool tooLarge, const std::exception_ptr &failure) {
  requireAnswer(status, failure);
  if (tooLarge) {
    throw tooLargeReplyFailure();
  }
}

std::vector<std::string> processHttpResponseData(const platform::http::TextResponse &response) {
  requireReply(response);
  return envelopePayload(response.body ? *response.body : std::string());
}

std::vector<std::string> processHttpResponseByteArray(const platform::http::BytesResponse &response) {
  // A byte reply ended at its limit is left to the caller: a bundle reader finds its empty bytes unreadable.
  requireAnswer(response.status, response.failure);
  if (!response.body) {
    return {};
  }
  const platform::Bytes &body = *response.body;
  platform::ByteView head(body.data(), std::min<std::size_t>(body.size(), kEnvelopeMark.size()));
  if (platform::decodeUtf8(head) != kEnvelopeMark) {
    return {};
  }
  return envelopePayload(platform::decodeUtf8(body));
}

} // namespace cli::tools
