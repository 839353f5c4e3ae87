/*
 * Turns the create-branch arguments into one request. path() adds the async query only when async
 * is set. body() serialises source, target and the empty flag as a CreateBranch record with the
 * default JSON settings. process() passes the stored access, path and body to
 * branch::postBranchChange.
 */
#include "cli/commands/impl/BranchCreateImpl.hpp"

#include "cli/models/CreateBranch.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <utility>

namespace cli::commands::impl {

BranchCreateImpl::BranchCreateImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                                   std::optional<std::string> writeKey, std::optional<std::string> readKey,
                                   std::string source, std::string target, bool empty, bool async)
    : access_{std::move(url), std::move(config), std::move(keyFile), std::move(writeKey), std::move(readKey)},
      source_(std::move(source)), target_(std::move(target)), empty_(empty), async_(async) {}

std::string BranchCreateImpl::path() const {
  // With async false the result is "/v2/branches/create". With async true it is
  // "/v2/branches/create?async=true".
  return std::string("/v2/branches/create") + (async_ ? "?async=true" : "");
}

std::string BranchCreateImpl::body() const {
  return tools::records::toJson(models::CreateBranch{source_, target_, empty_}, tools::defaultJson());
}

void BranchCreateImpl::process() const { branch::postBranchChange(access_, path(), body()); }

} // namespace cli::commands::impl
