#pragma once

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/http/Http.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// Checks of every reply of the service: the status first, then the service's reply envelope, a text of the form
// "$@:<anything>||<status field>||<payload>||..." whose status field begins with "ok_" on success.
namespace cli::tools {

/// A reply that cannot be used: the transport ended it at its size limit, or it is an envelope without the
/// fields every envelope has (exit 90).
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

/// Returns when the request got a reply (`failure` is null) with status 200 that was read whole. Throws
/// ConnectionException "The connection to the Parlento servers has failed." with `failure` as its cause for a
/// request that got no reply, processHttpResponseCode's failure for another status, and tooLargeReplyFailure()
/// for a reply ended at its size limit.
void requireReply(std::int32_t status, bool tooLarge, const std::exception_ptr &failure);

/// requireReply for the fields of `response`; callers that read the body themselves check it with this.
template <class Body> void requireReply(const platform::http::Response<Body> &response) {
  requireReply(response.status, response.tooLarge, response.failure);
}

/// The payload fields of an envelope reply, or the empty list when the body is no envelope. Throws the failures
/// of requireReply, HttpException (with the service's message) for a failure envelope, and
/// UnreadableReplyException for an envelope without a status field or a failure envelope without a message.
std::vector<std::string> processHttpResponseData(const platform::http::TextResponse &response);

/// As processHttpResponseData for a byte reply, whose envelope is read by the same rules. Callers that get the
/// empty list use the bytes as the payload; those of a reply ended at its size limit are empty, so a reader of
/// bundles finds them unreadable, and a caller that stores the bytes as they are checks requireWholeReply first.
std::vector<std::string> processHttpResponseByteArray(const platform::http::BytesResponse &response);

} // namespace cli::tools
