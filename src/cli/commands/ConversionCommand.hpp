#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

#include <string>

namespace cli::commands {

/// The `conversion` group: information on the service's format conversions (list, format).
class ConversionCommand : public AbstractGroupCommand {
public:
  ConversionCommand();

  /// `list`: prints the available conversions.
  class ListCommand : public platform::cmdline::Command {
  public:
    ListCommand();
    void run() override;
  };

  /// `format`: prints the details of one conversion.
  class FormatCommand : public platform::cmdline::Command {
  public:
    FormatCommand();
    void run() override;
  };
};

} // namespace cli::commands
