#pragma once

#include "cli/commands/impl/branch/BranchAccess.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Creates the branch `target` from `source`, empty or with the source's content; with `async` the service does not
/// wait for the copy.
class BranchCreateImpl {
public:
  BranchCreateImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                   std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string source,
                   std::string target, bool empty, bool async);

  /// Loads the configuration (the write key is required), posts the request and prints the service's message.
  /// Every failure is handed to ExceptionProcessor; nothing is thrown.
  void process() const;

  /// The request's path and query under the endpoint.
  std::string path() const;
  /// The request body.
  std::string body() const;

  const branch::BranchAccess &access() const noexcept { return access_; }
  const std::string &source() const noexcept { return source_; }
  const std::string &target() const noexcept { return target_; }
  bool empty() const noexcept { return empty_; }
  bool async() const noexcept { return async_; }

  bool operator==(const BranchCreateImpl &) const = default;

private:
  branch::BranchAccess access_;
  std::string source_;
  std::string target_;
  bool empty_;
  bool async_;
};

} // namespace cli::commands::impl
