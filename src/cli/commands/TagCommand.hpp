#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

namespace cli::commands {

/// The `tag` group: management of the project's release tags.
class TagCommand : public AbstractGroupCommand {
public:
  TagCommand();
};

} // namespace cli::commands
