#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

namespace cli::commands {

/// The `conversion` group: information on the service's format conversions.
class ConversionCommand : public AbstractGroupCommand {
public:
  ConversionCommand();
};

} // namespace cli::commands
