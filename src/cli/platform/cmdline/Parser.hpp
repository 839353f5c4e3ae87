#pragma once

#include "cli/platform/cmdline/ArgumentFile.hpp"
#include "cli/platform/cmdline/Command.hpp"
#include "cli/platform/cmdline/UsageError.hpp"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli::platform::cmdline {

// What the parser needs from the process: environment variables and the text of argument files.
struct Environment {
  std::function<std::optional<std::string>(const std::string &name)> getenv;
  // Throws (any std::exception) on failure, also as soon as the file yields more than kMaxArgumentFileBytes.
  std::function<std::string(const std::string &path)> readFile;
};

// How parseAndRun() ended. ended: help, a usage error or a completion script was printed and the process should
// end with status; otherwise the commands on the invoked path have run and status is 0.
struct Outcome {
  bool ended;
  int status;
};

// Parses args (without the program name) against the tree under root and runs it. In this order:
//  1. completionVariable (when not empty) set in the environment, to any value: prints to out a completion script
//     for the whole tree (fish when the value trimmed and lower-cased is "fish", zsh for "zsh", bash otherwise);
//     {true, 0}.
//  2. Argument files: every argument "@path" is replaced by the words of that file; "@@text" stands for the
//     literal argument "@text"; a lone "@" is kept. Words read from a file are not expanded again. File syntax:
//     words are separated by whitespace (newlines included); '...' keeps everything literally up to the next
//     single quote; "..." keeps everything up to the next unescaped double quote, where a backslash makes the next
//     character literal; outside quotes a backslash makes the next character literal; quotes may join parts of one
//     word (a"b c"d is one word) and '' or "" is an empty word. An unclosed quote or a trailing backslash is a
//     usage error, as is a file that cannot be read or holds more than kMaxArgumentFileBytes.
//  3. Parsing: "--name value", "--name=value", "-x value", "-xvalue", clustered flags "-qs" (a value option
//     in a cluster takes the rest of it), "--" ends the options. A value is taken from the next argument whatever
//     it looks like. "-h"/"--help" (unless the command declares these names) print that command's help to out
//     at once: {true, 0}. A command whose printHelpOnEmptyArgs() is true and after whose name nothing follows, and
//     a command with subcommands that was given none while invokeWithoutSubcommand() is false, print their help
//     likewise.
//  4. Values are finalised on every command of the invoked path; then, root first, each command's option
//     validators (declaration order; list validators also when the option was not given), argument validators
//     (also with no words) and validate() run. A rejection reads "Invalid value for '-c' / '--config': <message>",
//     "Invalid value for 'NAME': <message>", or just the message for validate().
//  5. run() on every command of the path, root first; {false, 0}. Exceptions thrown by run() propagate.
// Usage errors (unknown command or option, missing value, missing or surplus argument, a validator's UsageError,
// an unreadable argument file) print the usage line of the command concerned, a hint line and "Error: <message>"
// to err: {true, 1}. Nothing is run then. Never ends the process itself.
Outcome parseAndRun(Command &root, const std::vector<std::string> &args, const Environment &env, std::ostream &out,
                    std::ostream &err, const std::string &completionVariable);

} // namespace cli::platform::cmdline
