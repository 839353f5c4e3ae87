#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli::platform::cmdline {

// How an option consumes the command line.
enum class OptionKind {
  Flag,     // no value; true when given
  Value,    // one value; the last occurrence wins, defaultValue when absent
  Repeated, // one value per occurrence, all kept in command-line order
};

// What shell completion offers for an option's value.
enum class ValueCompletion {
  None,      // nothing in particular
  Path,      // file and directory names
  Directory, // directory names only
};

// Declaration of one option of a command. Fields are meant for designated initialisers; new fields are only
// ever appended.
struct OptionSpec {
  std::string key{};                // lookup key of Command::value(), flag(), given() and values()
  std::vector<std::string> names{}; // e.g. {"-d", "--working-dir"}; "-x" is a short name, "--xyz" a long one
  std::string valueName{};          // placeholder in help ("TEXT" when empty); unused for flags
  std::string help{};
  OptionKind kind = OptionKind::Value;
  std::string defaultValue{}; // Value kind: the value when the option is not given
  bool hidden = false;        // accepted, but never listed in help nor offered by completion
  // Value kind: called with the final value (the default too) after the whole line has been read; throws
  // UsageError to reject it.
  std::function<void(const std::string &value)> validator{};
  // Repeated kind: called with all values (possibly none); throws UsageError to reject them.
  std::function<void(const std::vector<std::string> &values)> listValidator{};
  ValueCompletion completion = ValueCompletion::None;
};

} // namespace cli::platform::cmdline
