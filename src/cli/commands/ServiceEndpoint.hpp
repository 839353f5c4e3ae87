#pragma once

#include "cli/platform/cmdline/OptionSpec.hpp"

#include <string>
#include <string_view>

namespace cli::commands {

/// The service endpoint chosen by the endpoint options: a non-blank `localUrl` gives the local development
/// endpoint with that text as its port (and switches GLOBAL_OPTION_DISABLE_CONTENT_LENGTH on), else `testUrl`
/// gives the testing endpoint, else `url` is returned unchanged.
std::string chooseEndpoint(std::string_view localUrl, bool testUrl, std::string_view url);

/// The declarations of the hidden endpoint options read by chooseEndpoint: -u/--url (key "url"), --test
/// ("testUrl") and --local PORT ("localUrl").
struct EndpointOptions {
  platform::cmdline::OptionSpec url;
  platform::cmdline::OptionSpec testUrl;
  platform::cmdline::OptionSpec localUrl;
};
EndpointOptions endpointOptions();

} // namespace cli::commands
