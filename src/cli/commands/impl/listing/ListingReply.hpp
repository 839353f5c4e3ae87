#pragma once

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <new>
#include <string>
#include <string_view>

namespace cli::commands::impl::listing {

/// The text shown when a listing reply cannot be used.
inline constexpr char kInvalidReply[] = "Validation data downloaded from the Parlento servers are invalid.";

/// Checks a listing reply (status and envelope) and decodes its body, trimmed, as `Record` with
/// tools::preparedJson. Throws what tools::processHttpResponseData throws; UploadException kInvalidReply for a
/// reply without a body (empty or whitespace only) and, with the decoding failure as cause, for one that does
/// not decode or was ended at its size limit.
template <class Record> Record decodeListingReply(const platform::http::TextResponse &reply) {
  if (reply.status == 200 && reply.tooLarge) {
    throw exceptions::UploadException(kInvalidReply, std::make_exception_ptr(tools::tooLargeReplyFailure()));
  }
  tools::processHttpResponseData(reply);
  const std::string_view text = platform::unicode::trim(reply.body ? std::string_view(*reply.body) : "");
  if (text.empty()) {
    throw exceptions::UploadException(kInvalidReply);
  }
  try {
    return tools::records::fromJson<Record>(text, tools::preparedJson());
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw exceptions::UploadException(kInvalidReply, std::current_exception());
  }
}

} // namespace cli::commands::impl::listing
