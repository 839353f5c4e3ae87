#pragma once

#include "cli/platform/cmdline/Command.hpp"

#include <string>

namespace cli::commands {

/// Whether -b/--branch is listed in a command's help (it is accepted either way).
enum class BranchOption { Shown, Hidden };
/// Whether the configuration file named by -c must exist when the command line is read.
enum class ConfigCheck { RequireExisting, None };

/// Base of every command that works against the service: declares the global options, runs the common
/// prologue and chooses the service endpoint.
class AbstractBaseCommand : public platform::cmdline::Command {
public:
  AbstractBaseCommand(ConfigCheck configCheck, BranchOption branchOption, std::string name, std::string help,
                      bool hidden = false);

  /// The common prologue: copies the working directory, the colour choice and the allow-exceptions choice into
  /// the process-wide flags. Derived commands call it first.
  void run() override;

  /// True when the banner is to be left out for this command.
  virtual bool quietHeader() const { return false; }

  /// The endpoint handed to the implementation: --local PORT, else --test, else -u/--url. --local also switches
  /// GLOBAL_OPTION_DISABLE_CONTENT_LENGTH on.
  std::string getFinalUrl() const;

  // The global options' final values; readable once the command line has been parsed.
  bool noColors() const;
  const std::string &workingDirectory() const;
  const std::string &url() const;
  bool allowExceptions() const;
  bool testUrl() const;
  const std::string &localUrl() const;
  const std::string &config() const;
  const std::string &keyFile() const;
  const std::string &readKey() const;
  const std::string &writeKey() const;
  const std::string &branch() const;

private:
  ConfigCheck configCheck_;
};

} // namespace cli::commands
