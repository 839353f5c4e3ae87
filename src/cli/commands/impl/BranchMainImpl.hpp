#pragma once

#include "cli/commands/impl/branch/BranchAccess.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Promotes the branch `branch` to the main branch; the current main branch is renamed to `name`.
class BranchMainImpl {
public:
  BranchMainImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                 std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string branch,
                 std::string name);

  /// Loads the configuration (the write key is required), posts the request and prints the service's message.
  /// Every failure is handed to ExceptionProcessor; nothing is thrown.
  void process() const;

  /// The request's path and query under the endpoint.
  std::string path() const;
  /// The request body.
  std::string body() const;

  const branch::BranchAccess &access() const noexcept { return access_; }
  const std::string &branch() const noexcept { return branch_; }
  const std::string &name() const noexcept { return name_; }

  bool operator==(const BranchMainImpl &) const = default;

private:
  branch::BranchAccess access_;
  std::string branch_;
  std::string name_;
};

} // namespace cli::commands::impl
