/*
 * Parses a command line against a command tree and then runs the commands of the path it names.
 * parseAndRun may first print a completion script and stop. Otherwise it clears earlier results
 * across the tree, expands argument files, and lets LineReader walk the words, descend into
 * subcommands and record option occurrences and positional words through CommandAccess. Each
 * command on the path is then finalised and validated, root first, and only when all of that
 * succeeds are the commands run, root first. Usage errors and help requests travel as exceptions
 * that parseAndRun turns into output and an exit code.
 */
#include "cli/platform/cmdline/Parser.hpp"

#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/cmdline/ArgumentFile.hpp"
#include "cli/platform/cmdline/CompletionScript.hpp"
#include "cli/platform/cmdline/HelpFormatter.hpp"

#include <algorithm>

namespace cli::platform::cmdline {

namespace detail {

// The parser's write access to a command's parse results.
struct CommandAccess {
  // Recurses through the whole subtree, so results of an earlier parse never leak into the next
  // one on the same tree.
  static void reset(Command &command) {
    command.parsed_ = false;
    command.invoked_ = nullptr;
    command.finalValues_.clear();
    command.lists_.clear();
    command.given_.clear();
    for (auto &sub : command.subcommands_) {
      reset(*sub);
    }
  }

  static void setInvoked(Command &command, Command *sub) { command.invoked_ = sub; }

  // A flag records only that it was given; other kinds append each value in command-line order.
  static void addOccurrence(Command &command, const OptionSpec &option, std::string value) {
    command.given_.insert(option.key);
    if (option.kind != OptionKind::Flag) {
      command.lists_[option.key].push_back(std::move(value));
    }
  }

  // The key counts as given only when at least one word was assigned, but the list is stored even
  // when empty.
  static void setArgument(Command &command, const ArgumentSpec &argument, std::vector<std::string> words) {
    if (!words.empty()) {
      command.given_.insert(argument.key);
    }
    command.lists_[argument.key] = std::move(words);
  }

  // Turns the collected occurrences into the values that the accessors return.
  static void finalise(Command &command) {
    for (const auto &option : command.options_) {
      auto found = command.lists_.find(option.key);
      // The last occurrence wins: "-o a -o b" collects {"a", "b"} and finalises to "b". The
      // collected list is then dropped, so the value lives only in finalValues_.
      if (option.kind == OptionKind::Value) {
        command.finalValues_[option.key] =
            found == command.lists_.end() ? option.defaultValue : std::move(found->second.back());
        if (found != command.lists_.end()) {
          command.lists_.erase(found);
        }
      } else if (option.kind == OptionKind::Repeated && found == command.lists_.end()) {
        // operator[] creates an empty list, so a Repeated option that was never given and every
        // argument still get an entry.
        command.lists_[option.key];
      }
    }
    for (const auto &argument : command.arguments_) {
      command.lists_[argument.key];
    }
    command.parsed_ = true;
  }
};

} // namespace detail

namespace {

using detail::CommandAccess;

// A usage error together with the command whose usage line goes with it.
struct ParseFailure {
  // The command whose usage line and help hint are printed with the message.
  const Command *command;
  std::string message;
};

// Help was asked for (or is due) on this command.
struct HelpRequest {
  const Command *command;
};

const OptionSpec *findByName(const Command &command, const std::string &name) {
  for (const auto &option : command.options()) {
    if (std::find(option.names.begin(), option.names.end(), name) != option.names.end()) {
      return &option;
    }
  }
  return nullptr;
}

bool isHelpName(const Command &command, const std::string &name) {
  auto names = HelpFormatter::helpNames(command);
  return std::find(names.begin(), names.end(), name) != names.end();
}

Command *findSubcommand(const Command &command, const std::string &name) {
  for (const auto &sub : command.subcommands()) {
    if (sub->name() == name) {
      return sub.get();
    }
  }
  return nullptr;
}

std::string joinedNames(const OptionSpec &option) {
  std::string joined;
  for (const auto &name : option.names) {
    joined += (joined.empty() ? "'" : " / '") + name + "'";
  }
  return joined;
}

// Reads the command line into the commands of the invoked path; returns that path, root first.
class LineReader {
public:
  LineReader(Command &root, const std::vector<std::string> &args) : args_(args), path_{&root} {}

  std::vector<Command *> read() {
    // With an empty command line and printHelpOnEmptyArgs set, help is shown before any parsing.
    if (args_.empty() && path_.back()->printHelpOnEmptyArgs()) {
      throw HelpRequest{path_.back()};
    }
    while (next_ < args_.size()) {
      const std::string &arg = args_[next_++];
      // After "--", every word, including another "--" and words starting with "-", is positional.
      // A lone "-" is always a word.
      if (!optionsEnded_ && arg == "--") {
        optionsEnded_ = true;
      } else if (!optionsEnded_ && arg.size() > 1 && arg[0] == '-') {
        readOption(arg);
      } else {
        readWord(arg);
      }
    }
    Command &last = *path_.back();
    // A group reached without a subcommand shows help. Its words can only be positional after
    // "--", so "prog group -- x" is parsed instead.
    if (!last.subcommands().empty() && positionals_.empty() && !last.invokeWithoutSubcommand()) {
      throw HelpRequest{&last};
    }
    shareOutPositionals(last);
    return path_;
  }

private:
  Command &current() { return *path_.back(); }

  // The next word is taken as the value whatever it looks like, even "--other" or "--".
  std::string takeValue(const std::string &name) {
    if (next_ >= args_.size()) {
      throw ParseFailure{&current(), "Option '" + name + "' requires a value."};
    }
    return args_[next_++];
  }

  void readOption(const std::string &arg) {
    // "--name=value" splits at the first "="; "--out=a=b" gives the name "--out" and the value
    // "a=b", and "--out=" gives an empty value.
    if (arg.rfind("--", 0) == 0) {
      std::size_t equals = arg.find('=');
      if (equals == std::string::npos) {
        readNamedOption(arg, std::nullopt);
      } else {
        readNamedOption(arg.substr(0, equals), arg.substr(equals + 1));
      }
      return;
    }
    // A declared single-dash name such as "-x" (or "-xyz") is taken whole before the argument is read as a
    // cluster of short names.
    if (findByName(current(), arg) != nullptr || isHelpName(current(), arg)) {
      readNamedOption(arg, std::nullopt);
      return;
    }
    // In a cluster such as "-vofile", with -v a flag and -o taking a value, -v is recorded and
    // "file" becomes the value of -o. "-vo file" takes the next word instead.
    for (std::size_t i = 1; i < arg.size(); ++i) {
      std::string name = std::string("-") + arg[i];
      if (isHelpName(current(), name)) {
        throw HelpRequest{&current()};
      }
      const OptionSpec *option = findByName(current(), name);
      if (option == nullptr) {
        // Name what the user typed: the whole word when it does not start with a known option, and never half of
        // a multi-byte character.
        bool wholeRest = i == 1 || static_cast<unsigned char>(arg[i]) >= 0x80;
        throw ParseFailure{&current(), "No such option: " + (wholeRest ? "-" + arg.substr(i) : name)};
      }
      if (option->kind == OptionKind::Flag) {
        CommandAccess::addOccurrence(current(), *option, {});
        continue;
      }
      std::string rest = arg.substr(i + 1);
      CommandAccess::addOccurrence(current(), *option, rest.empty() ? takeValue(name) : rest);
      return;
    }
  }

  void readNamedOption(const std::string &name, const std::optional<std::string> &attached) {
    const OptionSpec *option = findByName(current(), name);
    if (option == nullptr && !isHelpName(current(), name)) {
      throw ParseFailure{&current(), "No such option: " + name};
    }
    // A help name with an attached value, such as "--help=x", is an error rather than a help
    // request.
    if (option == nullptr || option->kind == OptionKind::Flag) {
      if (attached) {
        throw ParseFailure{&current(), "Option '" + name + "' does not take a value."};
      }
      if (option == nullptr) {
        throw HelpRequest{&current()};
      }
      CommandAccess::addOccurrence(current(), *option, {});
      return;
    }
    CommandAccess::addOccurrence(current(), *option, attached ? *attached : takeValue(name));
  }

  void readWord(const std::string &word) {
    Command &command = current();
    // Once a subcommand is chosen, the following options are looked up on it, because current() is
    // now the subcommand.
    if (optionsEnded_ || command.subcommands().empty()) {
      positionals_.push_back(word);
      return;
    }
    Command *sub = findSubcommand(command, word);
    if (sub == nullptr) {
      throw ParseFailure{&command, "No such command '" + word + "'."};
    }
    CommandAccess::setInvoked(command, sub);
    path_.push_back(sub);
    // A subcommand given as the last word shows its help when it asks for help on empty arguments.
    if (next_ == args_.size() && sub->printHelpOnEmptyArgs()) {
      throw HelpRequest{sub};
    }
  }

  // Each argument in turn takes as many words as it may while leaving the minimum of the ones after it.
  void shareOutPositionals(Command &command) {
    const auto &arguments = command.arguments();
    std::size_t position = 0;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
      std::size_t reserved = 0;
      for (std::size_t b = a + 1; b < arguments.size(); ++b) {
        reserved += static_cast<std::size_t>(arguments[b].minCount);
      }
      const std::size_t remaining = positionals_.size() - position;
      const auto &argument = arguments[a];
      const auto minimum = static_cast<std::size_t>(argument.minCount);
      if (remaining < minimum) {
        throw ParseFailure{&command, "Missing argument '" + HelpFormatter::argumentName(argument) + "'."};
      }
      // Too few words for everyone: earlier arguments get their minimum and a later one is reported missing.
      std::size_t available = std::max(remaining > reserved ? remaining - reserved : 0, minimum);
      std::size_t take =
          argument.maxCount == -1 ? available : std::min(available, static_cast<std::size_t>(argument.maxCount));
      CommandAccess::setArgument(command, argument,
                                 {positionals_.begin() + static_cast<std::ptrdiff_t>(position),
                                  positionals_.begin() + static_cast<std::ptrdiff_t>(position + take)});
      position += take;
    }
    // Words left over after every argument has taken its share are all named in one message.
    if (position < positionals_.size()) {
      std::string extra;
      for (std::size_t i = position; i < positionals_.size(); ++i) {
        extra += (extra.empty() ? "" : " ") + positionals_[i];
      }
      bool several = positionals_.size() - position > 1;
      throw ParseFailure{&command,
                         std::string("Got unexpected extra argument") + (several ? "s" : "") + " (" + extra + ")"};
    }
  }

  const std::vector<std::string> &args_;
  std::vector<Command *> path_;
  std::vector<std::string> positionals_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
};

// Runs every validator of every command on the path, root first; throws ParseFailure for the first rejection.
void validatePath(const std::vector<Command *> &path) {
  // All commands on the path are finalised before this runs. For each command, option validators
  // run first, then argument validators, then its own validate().
  for (Command *command : path) {
    for (const auto &option : command->options()) {
      try {
        if (option.kind == OptionKind::Value && option.validator) {
          option.validator(command->value(option.key));
        } else if (option.kind == OptionKind::Repeated && option.listValidator) {
          option.listValidator(command->values(option.key));
        }
      } catch (const UsageError &e) {
        throw ParseFailure{command, "Invalid value for " + joinedNames(option) + ": " + e.what()};
      }
    }
    for (const auto &argument : command->arguments()) {
      try {
        if (argument.validator) {
          argument.validator(command->values(argument.key));
        }
      } catch (const UsageError &e) {
        throw ParseFailure{command, "Invalid value for '" + HelpFormatter::argumentName(argument) + "': " + e.what()};
      }
    }
    try {
      command->validate();
    } catch (const UsageError &e) {
      throw ParseFailure{command, e.what()};
    }
  }
}

void printFailure(std::ostream &err, const ParseFailure &failure) {
  err << HelpFormatter::usageLine(*failure.command) << '\n';
  auto helpNames = HelpFormatter::helpNames(*failure.command);
  if (!helpNames.empty()) {
    // When both help names are free, back() is "--help".
    err << "Try '" << HelpFormatter::commandPath(*failure.command) << ' ' << helpNames.back() << "' for help.\n";
  }
  // The message quotes the command line, whose words may come from an argument file or a file name; it is one
  // line of the program's (none of them has a line break of its own), so a word's tab or line feed is shown too.
  err << "\nError: " << escapeControlCharacters(inlineName(failure.message)) << '\n';
}

} // namespace

Outcome parseAndRun(Command &root, const std::vector<std::string> &args, const Environment &env, std::ostream &out,
                    std::ostream &err, const std::string &completionVariable) {
  // When the variable is set in the environment, the script for the named shell is printed and
  // nothing is parsed or run.
  if (!completionVariable.empty() && env.getenv) {
    if (std::optional<std::string> shell = env.getenv(completionVariable)) {
      out << CompletionScript::generate(root, CompletionScript::shellFromName(*shell));
      out.flush();
      return {true, 0};
    }
  }
  // Clearing happens before argument files are expanded, so a failure in expansion also leaves no
  // earlier results behind.
  CommandAccess::reset(root);
  std::vector<Command *> path;
  try {
    std::vector<std::string> expanded = expandArgumentFiles(args, env.readFile);
    path = LineReader(root, expanded).read();
    for (Command *command : path) {
      CommandAccess::finalise(*command);
    }
    validatePath(path);
  } catch (const UsageError &e) {
    // A UsageError thrown outside a validator has no command of its own, so the root's usage line
    // is shown.
    printFailure(err, {&root, e.what()});
    return {true, 1};
  } catch (const ParseFailure &failure) {
    printFailure(err, failure);
    return {true, 1};
  } catch (const HelpRequest &request) {
    out << HelpFormatter::helpPage(*request.command);
    out.flush();
    return {true, 0};
  }
  // Commands run only after the whole path was parsed and validated, root first. Exceptions from
  // run are not caught here.
  for (Command *command : path) {
    command->run();
  }
  return {false, 0};
}

} // namespace cli::platform::cmdline
