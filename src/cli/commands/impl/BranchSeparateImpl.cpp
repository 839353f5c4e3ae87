/*
 * Separates a branch by serialising the stored branch name as a DeleteBranch record with the
 * default JSON settings and posting it to "/v2/branches/separate" through
 * branch::postBranchChange, using the URL, configuration and keys gathered in BranchAccess.
 */
#include "cli/commands/impl/BranchSeparateImpl.hpp"

#include "cli/models/DeleteBranch.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <utility>

namespace cli::commands::impl {

BranchSeparateImpl::BranchSeparateImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                                       std::optional<std::string> writeKey, std::optional<std::string> readKey,
                                       std::string branch)
    : access_{std::move(url), std::move(config), std::move(keyFile), std::move(writeKey), std::move(readKey)},
      branch_(std::move(branch)) {}

std::string BranchSeparateImpl::path() const { return "/v2/branches/separate"; }

std::string BranchSeparateImpl::body() const {
  return tools::records::toJson(models::DeleteBranch{branch_}, tools::defaultJson());
}

// path() and body() are built on each call; nothing is cached between runs.
void BranchSeparateImpl::process() const { branch::postBranchChange(access_, path(), body()); }

} // namespace cli::commands::impl
