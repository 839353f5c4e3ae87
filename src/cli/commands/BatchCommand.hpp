#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

namespace cli::commands {

/// The `batch` group: batch operations on phrases (approve, machine translation, translation memory).
class BatchCommand : public AbstractGroupCommand {
public:
  BatchCommand();
};

} // namespace cli::commands
