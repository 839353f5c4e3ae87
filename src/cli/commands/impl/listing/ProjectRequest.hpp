#pragma once

#include "cli/models/DownloadResponse.hpp"
#include "cli/platform/http/Http.hpp"

#include <string>

namespace cli::commands::impl::listing {

/// The extra headers of a project request: X-Parlento-Tag when `tag` is not blank, then X-Parlento-Branch when
/// `branch` is not blank.
platform::http::Headers projectHeaders(const std::string &tag, const std::string &branch);

/// GETs the project description from `url` + "/v2/project" with `readKey` and the headers of projectHeaders,
/// and decodes it. Throws as decodeListingReply does.
models::DownloadResponse fetchProject(const std::string &url, const std::string &readKey, const std::string &tag,
                                      const std::string &branch);

} // namespace cli::commands::impl::listing
