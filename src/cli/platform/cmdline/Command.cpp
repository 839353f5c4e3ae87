/*
 * Command holds one command's declared options, positional arguments and subcommands, and checks
 * each declaration as it is added. It answers value lookups from maps that the parser fills
 * through detail::CommandAccess. Options and arguments share one key space, so a key names at most
 * one of them. Every lookup first checks that the key was declared with a fitting kind, then that
 * parsed_ is set, and throws std::logic_error otherwise.
 */
#include "cli/platform/cmdline/Command.hpp"

#include <algorithm>
#include <stdexcept>

namespace cli::platform::cmdline {

namespace {

// Names are limited to characters that need no quoting in any shell, so completion scripts can list them bare.
bool safeNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '+';
}

// Accepts "-x" and "--name"; rejects "-", "--" and anything starting with "---".
bool validOptionName(const std::string &name) {
  return name.size() >= 2 && name[0] == '-' && name != "--" && name.rfind("---", 0) != 0 &&
         std::all_of(name.begin(), name.end(), safeNameCharacter);
}

bool validCommandName(const std::string &name) {
  return !name.empty() && name[0] != '-' && std::all_of(name.begin(), name.end(), safeNameCharacter);
}

} // namespace

Command::Command(std::string name, std::string help, bool hidden)
    : name_(std::move(name)), help_(std::move(help)), hidden_(hidden) {
  if (!validCommandName(name_)) {
    throw std::invalid_argument("invalid command name '" + name_ + "'");
  }
}

Command::~Command() = default;

Command &Command::addOption(OptionSpec declared) {
  // keyInUse searches both options and arguments, so an option may not reuse an argument's key
  // either.
  if (declared.key.empty() || keyInUse(declared.key)) {
    throw std::invalid_argument("option key '" + declared.key + "' is empty or already declared on '" + name_ + "'");
  }
  if (declared.names.empty()) {
    throw std::invalid_argument("option '" + declared.key + "' has no names");
  }
  // Each name is checked against every name of the options already declared, then against repeats
  // within the same declaration.
  for (const auto &optionName : declared.names) {
    if (!validOptionName(optionName)) {
      throw std::invalid_argument("invalid option name '" + optionName + "'");
    }
    for (const auto &other : options_) {
      if (std::find(other.names.begin(), other.names.end(), optionName) != other.names.end()) {
        throw std::invalid_argument("option name '" + optionName + "' already declared on '" + name_ + "'");
      }
    }
    if (std::count(declared.names.begin(), declared.names.end(), optionName) > 1) {
      throw std::invalid_argument("option name '" + optionName + "' repeated");
    }
  }
  options_.push_back(std::move(declared));
  return *this;
}

Command &Command::addArgument(ArgumentSpec declared) {
  if (declared.key.empty() || keyInUse(declared.key)) {
    throw std::invalid_argument("argument key '" + declared.key + "' is empty or already declared on '" + name_ + "'");
  }
  // minCount 0 makes the argument optional and maxCount -1 makes it unlimited. Any other negative
  // maxCount is below minCount and is rejected, as is min 2 with max 1.
  if (declared.minCount < 0 || (declared.maxCount != -1 && declared.maxCount < declared.minCount) || declared.maxCount == 0) {
    throw std::invalid_argument("argument '" + declared.key + "' has impossible counts");
  }
  arguments_.push_back(std::move(declared));
  return *this;
}

Command &Command::addSubcommand(std::unique_ptr<Command> sub) {
  if (!sub) {
    throw std::invalid_argument("null subcommand added to '" + name_ + "'");
  }
  for (const auto &existing : subcommands_) {
    if (existing->name() == sub->name()) {
      throw std::invalid_argument("subcommand '" + sub->name() + "' already added to '" + name_ + "'");
    }
  }
  // parent_ is set before the move, while sub still points at the command; ownership then passes
  // to subcommands_.
  sub->parent_ = this;
  subcommands_.push_back(std::move(sub));
  return *this;
}

const std::string &Command::name() const { return name_; }
const std::string &Command::help() const { return help_; }
bool Command::hidden() const { return hidden_; }
const std::vector<OptionSpec> &Command::options() const { return options_; }
const std::vector<ArgumentSpec> &Command::arguments() const { return arguments_; }
const std::vector<std::unique_ptr<Command>> &Command::subcommands() const { return subcommands_; }
Command *Command::parent() const { return parent_; }
Command *Command::invokedSubcommand() const { return invoked_; }

const std::string &Command::value(std::string_view key) const {
  const OptionSpec *option = findOption(key);
  if (option == nullptr || option->kind != OptionKind::Value) {
    throw std::logic_error("'" + name_ + "' declares no value option '" + std::string(key) + "'");
  }
  // The map entry is read without a check, so this relies on the parse having stored a final value
  // for every declared Value option.
  requireParsed(key);
  return finalValues_.find(key)->second;
}

bool Command::flag(std::string_view key) const {
  const OptionSpec *option = findOption(key);
  if (option == nullptr || option->kind != OptionKind::Flag) {
    throw std::logic_error("'" + name_ + "' declares no flag '" + std::string(key) + "'");
  }
  requireParsed(key);
  // A flag counts as set when its key is in given_, the same set that given() reads.
  return given_.find(key) != given_.end();
}

bool Command::given(std::string_view key) const {
  if (findOption(key) == nullptr && findArgument(key) == nullptr) {
    throw std::logic_error("'" + name_ + "' declares no option or argument '" + std::string(key) + "'");
  }
  requireParsed(key);
  return given_.find(key) != given_.end();
}

const std::vector<std::string> &Command::values(std::string_view key) const {
  const OptionSpec *option = findOption(key);
  // Positional arguments of every count are accepted here; Value and Flag options are not.
  if ((option == nullptr || option->kind != OptionKind::Repeated) && findArgument(key) == nullptr) {
    throw std::logic_error("'" + name_ + "' declares no repeatable option or argument '" + std::string(key) + "'");
  }
  requireParsed(key);
  // Like value(), this relies on the parse having stored a list for each such key.
  return lists_.find(key)->second;
}

void Command::requireParsed(std::string_view key) const {
  if (!parsed_) {
    throw std::logic_error("'" + std::string(key) + "' of '" + name_ + "' read before the command line was parsed");
  }
}

const OptionSpec *Command::findOption(std::string_view key) const {
  // Linear search over the declarations, in declaration order.
  auto it = std::find_if(options_.begin(), options_.end(), [&](const OptionSpec &o) { return o.key == key; });
  return it == options_.end() ? nullptr : &*it;
}

const ArgumentSpec *Command::findArgument(std::string_view key) const {
  auto it = std::find_if(arguments_.begin(), arguments_.end(), [&](const ArgumentSpec &a) { return a.key == key; });
  return it == arguments_.end() ? nullptr : &*it;
}

bool Command::keyInUse(std::string_view key) const {
  return findOption(key) != nullptr || findArgument(key) != nullptr;
}

} // namespace cli::platform::cmdline
