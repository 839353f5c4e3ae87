#pragma once

#include "cli/commands/impl/branch/BranchAccess.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Deletes the branch `branch` from the project.
class BranchDeleteImpl {
public:
  BranchDeleteImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                   std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string branch);

  /// Loads the configuration (the write key is required), posts the request and prints the service's message.
  /// Every failure is handed to ExceptionProcessor; nothing is thrown.
  void process() const;

  /// The request's path and query under the endpoint.
  std::string path() const;
  /// The request body.
  std::string body() const;

  const branch::BranchAccess &access() const noexcept { return access_; }
  const std::string &branch() const noexcept { return branch_; }

  bool operator==(const BranchDeleteImpl &) const = default;

private:
  branch::BranchAccess access_;
  std::string branch_;
};

} // namespace cli::commands::impl
