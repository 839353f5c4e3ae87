#pragma once

#include "cli/config/Config.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl::branch {

/// What every branch operation takes from the `branch` group: the endpoint, the configuration path as given
/// and the command-line keys (none or blank when not given).
struct BranchAccess {
  std::string url;
  std::string config;
  std::optional<std::string> keyFile;
  std::optional<std::string> writeKey;
  std::optional<std::string> readKey;

  bool operator==(const BranchAccess &) const = default;

  /// Loads the configuration under the working directory; a missing file is no error, a missing required key
  /// is. Throws exceptions::ConfigException.
  config::Config loadConfig(bool requireWriteKey, bool requireReadKey) const;
};

/// Loads the configuration with the write key required, prints "Processing...", posts `body` (JSON text) to the
/// endpoint followed by `pathAndQuery` and prints the first data field of the reply, if any. Every failure is
/// handed to ExceptionProcessor; nothing is thrown.
void postBranchChange(const BranchAccess &access, const std::string &pathAndQuery, const std::string &body) noexcept;

} // namespace cli::commands::impl::branch
