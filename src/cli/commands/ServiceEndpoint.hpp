#pragma once

#include <string>
#include <string_view>

namespace cli::commands {

/// The service endpoint chosen by the endpoint options: a non-blank `localUrl` gives the local development
/// endpoint with that text as its port (and switches GLOBAL_OPTION_DISABLE_CONTENT_LENGTH on), else `testUrl`
/// gives the testing endpoint, else `url` is returned unchanged.
std::string chooseEndpoint(std::string_view localUrl, bool testUrl, std::string_view url);

} // namespace cli::commands
