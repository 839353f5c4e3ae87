#pragma once

#include "cli/exceptions/ParlentoException.hpp"

namespace cli::exceptions {

/// A configuration failure (exit 50).
PARLENTO_DECLARE_EXCEPTION(ConfigException);
/// A failed or refused connection, or a reply status other than 200 (exit 60).
PARLENTO_DECLARE_EXCEPTION(ConnectionException);
/// A failed download (exit 40).
PARLENTO_DECLARE_EXCEPTION(DownloadException);
/// The service's error reply; its message is the service's text (exit 1).
PARLENTO_DECLARE_EXCEPTION(HttpException);
/// Nothing to upload; carries no message (exit 2).
PARLENTO_DECLARE_EXCEPTION(NothingToUploadException);
/// The upload batch failed the request checks (exit 71).
PARLENTO_DECLARE_EXCEPTION(RequestValidationException);
/// A failed upload; the cause's message is printed too (exit 30).
PARLENTO_DECLARE_EXCEPTION(UploadException);

} // namespace cli::exceptions
