#include "cli/commands/ServiceEndpoint.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::commands {

std::string chooseEndpoint(std::string_view localUrl, bool testUrl, std::string_view url) {
  if (!platform::unicode::isBlank(localUrl)) {
    // The development server does not accept the length header on streamed bodies.
    GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = true;
    // The port goes in as typed: it is the developer's own server, and a bad one fails on the first request.
    return "http://" + std::string(settings::kLoopbackHost) + ":" + std::string(localUrl) +
           std::string(settings::kDevelopmentPath);
  }
  if (testUrl) {
    return std::string(settings::kTestingUrl);
  }
  return std::string(url);
}

EndpointOptions endpointOptions() {
  using platform::cmdline::OptionKind;
  return {.url = {.key = "url",
                  .names = {"-u", "--url"},
                  .valueName = "URL",
                  .defaultValue = std::string(settings::kDefaultUrl),
                  .hidden = true},
          .testUrl = {.key = "testUrl",
                      .names = {"--test"},
                      .help = "Change URL to our testing server.",
                      .kind = OptionKind::Flag,
                      .hidden = true},
          .localUrl = {.key = "localUrl",
                       .names = {"--local"},
                       .valueName = "PORT",
                       .help = "Change URL to the local server with the given PORT.",
                       .hidden = true}};
}

} // namespace cli::commands
