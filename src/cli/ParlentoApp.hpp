#pragma once

#include "cli/platform/cmdline/Command.hpp"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// The process entry: runs the program with the command line and ends the process with its status.
int main(int argc, char **argv);

/// The application: builds the command tree, hands the command line to the parser and ends the process.
class ParlentoApp {
public:
  /// The root command `parlento`: its --proxy option, the banner and the fourteen subcommands.
  class Main : public platform::cmdline::Command {
  public:
    Main();

    bool invokeWithoutSubcommand() const override { return false; }
    bool printHelpOnEmptyArgs() const override { return true; }
    /// Stores the proxy and prints the banner unless the invoked command or the environment suppresses it.
    void run() override;

    const std::string &proxy() const;
  };

  /// Runs the program with `args` (without the program name) and ends the process with its status; a run that
  /// succeeded but whose standard output did not take all it printed ends with 90 ("Cannot write to standard
  /// output." and the cause, on standard error).
  [[noreturn]] void start(const std::vector<std::string> &args);

  /// The root command with all subcommands registered in help order.
  static std::unique_ptr<Main> buildRoot();

  /// The start sequence without the process ending: resets the process-wide flags, decides total quiet mode,
  /// builds and runs the command tree, and returns the status the process is to end with. Help and usage errors
  /// go to `out` and `err`; an exception escaping a command is handed to ExceptionProcessor.
  static int execute(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
  /// As above with the command tree made by `buildTree` in place of buildRoot().
  static int execute(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                     const std::function<std::unique_ptr<platform::cmdline::Command>()> &buildTree);
};

} // namespace cli
