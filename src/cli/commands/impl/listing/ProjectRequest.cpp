/*
 * Fetches the project description for the listings: it builds the optional tag and branch headers,
 * sends one GET with the read key, and leaves status checks and decoding to decodeListingReply.
 */
#include "cli/commands/impl/listing/ProjectRequest.hpp"

#include "cli/commands/impl/listing/ListingReply.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::commands::impl::listing {

platform::http::Headers projectHeaders(const std::string &tag, const std::string &branch) {
  platform::http::Headers headers;
  // Blank values add no header, so when both are blank the list stays empty; tag always comes
  // before branch.
  if (!platform::unicode::isBlank(tag)) {
    headers.emplace_back("X-Parlento-Tag", tag);
  }
  if (!platform::unicode::isBlank(branch)) {
    headers.emplace_back("X-Parlento-Branch", branch);
  }
  return headers;
}

models::DownloadResponse fetchProject(const std::string &url, const std::string &readKey, const std::string &tag,
                                      const std::string &branch) {
  const platform::http::TextResponse reply =
      platform::http::Http().getText(url + "/v2/project", readKey, projectHeaders(tag, branch));
  return decodeListingReply<models::DownloadResponse>(reply);
}

} // namespace cli::commands::impl::listing
