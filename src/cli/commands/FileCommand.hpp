#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

namespace cli::commands {

/// The `file` group: management of the project's files on the service.
class FileCommand : public AbstractGroupCommand {
public:
  FileCommand();
};

} // namespace cli::commands
