#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli::platform::cmdline {

// Declaration of one positional argument of a command. Positional words are shared out among a command's
// arguments in declaration order, each taking as many as it may while leaving enough for the minimum of the
// ones after it.
struct ArgumentSpec {
  std::string key{}; // lookup key of Command::values(); shown upper-cased in help and usage errors
  std::string help{};
  int minCount = 1;
  int maxCount = 1; // -1: unlimited
  // Called with the argument's words (possibly none) after the whole line has been read; throws UsageError.
  std::function<void(const std::vector<std::string> &values)> validator{};
};

} // namespace cli::platform::cmdline
