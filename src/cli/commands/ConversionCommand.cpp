#include "cli/commands/ConversionCommand.hpp"

#include "cli/commands/impl/ConversionActionImpl.hpp"
#include "cli/platform/http/Http.hpp"

#include <memory>

namespace cli::commands {

namespace {

constexpr const char *kFormatsPath = "/v2/conversions/formats";

// Runs the conversion information request of `servicePath` with the group's shared options.
void runConversionAction(const platform::cmdline::Command &command, const std::string &servicePath) {
  const std::string &url = AbstractGroupCommand::requireShared(command, "url");
  const std::string &config = AbstractGroupCommand::requireShared(command, "config");
  impl::ConversionActionImpl(url, config, AbstractGroupCommand::findShared(command, "keyFile"),
                             AbstractGroupCommand::findShared(command, "writeKey"),
                             AbstractGroupCommand::findShared(command, "readKey"), servicePath,
                             AbstractGroupCommand::findShared(command, "branch"))
      .process();
}

} // namespace

ConversionCommand::ConversionCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "conversion",
                           "Access information related to format conversions") {
  addSubcommand(std::make_unique<ListCommand>());
  addSubcommand(std::make_unique<FormatCommand>());
}

ConversionCommand::ListCommand::ListCommand() : Command("list", "List all available conversions") {}

void ConversionCommand::ListCommand::run() { runConversionAction(*this, kFormatsPath); }

ConversionCommand::FormatCommand::FormatCommand() : Command("format", "Print detailed information about conversion") {
  addArgument({.key = "conv", .help = "Conversion type"});
}

// The conversion type is one segment of the path, whatever it holds: the service answers an unknown one with an
// empty text.
void ConversionCommand::FormatCommand::run() {
  runConversionAction(*this, std::string(kFormatsPath) + "/" +
                                 platform::http::Http::encodePathSegment(values("conv").front()));
}

} // namespace cli::commands
