#pragma once

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/http/Http.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Checks of every reply of the service: the status first, then the service's reply envelope, a text of the form
// "$@:<anything>||<status field>||<payload>||..." whose status field begins with "ok_" on success.
namespace cli::tools {

/// A reply that cannot be used because the transport ended it at its size limit (exit 90).
PARLENTO_DECLARE_EXCEPTION(UnreadableReplyException);

/// The failure for a reply that the transport ended at its size limit.
UnreadableReplyException tooLargeReplyFailure();

/// Throws tooLargeReplyFailure() when the transport ended `response` at its size limit.
template <class Body> void requireWholeReply(const platform::http::Response<Body> &response) {
  if (response.tooLarge) {
    throw tooLargeReplyFailure();
  }
}

/// Returns for status 200; throws ConnectionException with the message for any other status.
void processHttpResponseCode(std::int32_t status);

/// The payload fields of an envelope reply, or the empty list when the body is no envelope. Throws
/// ConnectionException for a status other than 200, HttpException (with the service's message) for a failure
/// envelope, std::out_of_range for an envelope without a status field or a failure envelope without a message,
/// and UnreadableReplyException for a reply ended at its size limit.
std::vector<std::string> processHttpResponseData(const platform::http::TextResponse &response);

/// As processHttpResponseData for a byte reply; only ConnectionException and HttpException are passed on, any
/// other failure (a malformed envelope) gives the empty list. Callers that get the empty list use the bytes as
/// the payload; those of a reply ended at its size limit are empty, so a reader of bundles finds them unreadable,
/// and a caller that stores the bytes as they are checks requireWholeReply first.
std::vector<std::string> processHttpResponseByteArray(const platform::http::BytesResponse &response);

} // namespace cli::tools
